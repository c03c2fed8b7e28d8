#pragma once
// "--language <code>": the user-interface language (localization/LanguageStartup.h reads it).

#include <string_view>

namespace tvr::languages {

inline constexpr std::u16string_view kLanguageSwitch = u"language";

}  // namespace tvr::languages
