#include "system/ShellFolders.h"

#include <array>

namespace tvr {
namespace {

// Value names under "User Shell Folders" / "Shell Folders"; the GUIDs are known-folder ids the
// system stores there itself.
constexpr std::array<std::u16string_view, 31> kUserFolders = {
    u"",                                        // 0: the profile, from %USERPROFILE%
    u"{1B3EA5DC-B587-4786-B4EF-BD1DC332AEAE}",  // Libraries
    u"{4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4}",  // Saved Games
    u"{56784854-C6CB-462B-8169-88E350ACB882}",  // Contacts
    u"{7D1D3A04-DEBB-4115-95CF-2F29DA2920DA}",  // Saved Searches
    u"{BFB9D5E0-C6A9-404C-B2B2-AE6DB6AF4968}",  // Links
    u"{31C0DD25-9439-4F12-BF41-7FF4EDA38722}",  // 3D Objects
    u"Administrative Tools",
    u"AppData",
    u"{A520A1A4-1780-4FF6-BD18-167343C5AF16}",  // local application data, low integrity
    u"Local AppData",
    u"Cache",
    u"CD Burning",
    u"Cookies",
    u"Desktop",
    u"Favorites",
    u"Fonts",
    u"History",
    u"My Pictures",
    u"My Music",
    u"My Video",
    u"NetHood",
    u"Personal",
    u"PrintHood",
    u"Programs",
    u"Recent",
    u"SendTo",
    u"Start Menu",
    u"Startup",
    u"Templates",
    u"{374DE290-123F-4565-9164-39C4925E467B}",  // Downloads
};

constexpr std::array<std::u16string_view, 13> kCommonFolders = {
    u"{3D644C9B-1FB8-4f30-9B45-F670235F79C0}",  // public Downloads
    u"Common Administrative Tools",
    u"Common AppData",
    u"Common Desktop",
    u"Common Documents",
    u"Common Programs",
    u"Common Start Menu",
    u"Common Startup",
    u"Common Templates",
    u"CommonMusic",
    u"CommonPictures",
    u"CommonVideo",
    u"OEM Links",
};

template <size_t N>
std::optional<std::u16string_view> Lookup(const std::array<std::u16string_view, N>& table, int index) {
  if (index < 0 || static_cast<size_t>(index) >= N) return std::nullopt;
  return table[static_cast<size_t>(index)];
}

}  // namespace

std::optional<std::u16string_view> UserShellFolderValueName(int index) { return Lookup(kUserFolders, index); }
std::optional<std::u16string_view> CommonShellFolderValueName(int index) { return Lookup(kCommonFolders, index); }

}  // namespace tvr
