#include "setup/logic/InstallerShared.h"

#include "system/PathTemplates.h"
#include "system/Text.h"

namespace setup {
namespace {
const std::u16string* g_installDirectory = nullptr;
}

void SetInstallDirectoryRef(const std::u16string* installDirectory) { g_installDirectory = installDirectory; }

std::u16string ExpandInstallPath(std::u16string_view templ) {
  std::u16string result(templ);
  if (g_installDirectory != nullptr) {
    const std::u16string dir = tvr::IncludeTrailingPathDelimiter(*g_installDirectory);
    result = tvr::ReplaceFirstNoCase(result, u"%installdir%\\", dir);
    result = tvr::ReplaceFirstNoCase(result, u"%installdir%", dir);
  }
  return tvr::ExpandPathVariables(result);
}

std::u16string FormatOne(std::u16string_view text, std::u16string_view value) {
  std::u16string out(text);
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] == u'%' && (out[i + 1] == u's' || out[i + 1] == u'S')) {
      out.replace(i, 2, value);
      break;
    }
  }
  return out;
}

std::u16string ProgramsToClose(std::u16string_view product, const std::vector<std::u16string>& running) {
  std::u16string out(product);
  if (running.empty()) return out;
  out += u" (";
  for (size_t i = 0; i < running.size(); ++i) out += (i ? u", " : u"") + running[i];
  return out + u")";
}

}  // namespace setup
