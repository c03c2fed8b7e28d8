#include "installer/CarriedResources.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "installer/logic/PackedResources.h"
#include "system/Resources_win.h"

namespace installer {
namespace {

// Decoded once, when the first of them is asked for; a program without them, or with them
// damaged, finds none (and says so where it needs one).
bool FindCarried(const std::u16string& name, std::span<const uint8_t>& bytes) {
  static const std::optional<TPackedResources> carried = []() -> std::optional<TPackedResources> {
    try {
      return TPackedResources(tvr::ModuleResourceBytes(std::u16string(kPackedResources)));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }();
  const std::vector<uint8_t>* found = carried ? carried->Find(name) : nullptr;
  if (!found) return false;
  bytes = *found;
  return true;
}

}  // namespace

void UseCarriedResources() { tvr::SetPackedResources(FindCarried); }

}  // namespace installer
