#include "installer/logic/EmbeddedUninstaller.h"

#include "installer/logic/AppInfo.h"
#include "zip/ZipError.h"
#include "zip/ZipExtract.h"

namespace installer {

TEmbeddedUninstaller::TEmbeddedUninstaller(std::span<const uint8_t> resource)
    : archive_(tvr::zip::ZipArchive::OpenMemory(resource)) {
  const tvr::zip::ZipEntry* entry = archive_.Find(kUninstallExe);
  if (!entry) throw tvr::zip::ZipError(tvr::zip::ZipErrorKind::Corrupt, std::u16string(kUninstallExe));
  entry_ = static_cast<size_t>(entry - archive_.Entries().data());
}

void TEmbeddedUninstaller::WriteTo(const std::u16string& file, tvr::zip::FileSink& sink) const {
  tvr::zip::ExtractEntry(archive_, Entry(), file, sink);
}

}  // namespace installer
