#pragma once
// The installer's translations and icon font travel compressed, as one block payload in the
// resource kPackedResources (cmake/Product.cmake makes it); every resource read finds them there
// as if they were resources of their own.

#include <string_view>

namespace installer {

inline constexpr std::u16string_view kPackedResources = u"PACKED_RESOURCES";

// Called at start, before anything reads a resource.
void UseCarriedResources();

}  // namespace installer
