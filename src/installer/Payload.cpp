#include "installer/Payload.h"

#include <algorithm>
#include <exception>

#include "setup/RunLog.h"
#include "system/Authenticode_win.h"
#include "system/Files_win.h"
#include "system/Sha256.h"
#include "system/Text.h"
#include "zip/AppendedPayload.h"
#include "zip/ZipSource.h"

namespace installer {
namespace {

struct OwnPayload {
  std::unique_ptr<tvr::zip::ZipSource> file;
  tvr::zip::AppendedPayload where;
};

std::u16string Hex(uint32_t value) {
  std::u16string text = u"0x";
  for (int shift = 28; shift >= 0; shift -= 4) text.push_back(u"0123456789ABCDEF"[(value >> shift) & 0xF]);
  return text;
}

OwnPayload OpenOwnPayload() {
  OwnPayload own;
  own.file = tvr::zip::OpenFileSource(tvr::OwnExecutablePath());
  own.where = tvr::zip::FindAppendedPayload(*own.file);
  return own;
}

}  // namespace

const tvr::zip::ZipArchive& PayloadArchive() {
  static const tvr::zip::ZipArchive archive = tvr::zip::OpenAppendedArchive(tvr::OwnExecutablePath());
  return archive;
}

std::u16string WhyInstallerDamaged() {
  try {
    const OwnPayload own = OpenOwnPayload();
    tvr::Sha256 hash;
    constexpr uint64_t kPiece = 1 << 20;
    for (uint64_t done = 0; done < own.where.size;) {
      const size_t piece = static_cast<size_t>(std::min(kPiece, own.where.size - done));
      hash.Update(own.file->Read(own.where.offset + done, piece));
      done += piece;
    }
    if (hash.Finish() != own.where.sha256) {
      return u"The installer is damaged: its payload is not the one it was built with (its SHA-256 differs)";
    }
    // A signed installer is also checked as a whole: a change to its image breaks the signature.
    const bool hasCertificateTable = tvr::zip::SignedContentEnd(*own.file) < own.file->Size();
    if (!hasCertificateTable) return {};
    const tvr::TSignatureCheck signature = tvr::CheckSignature(tvr::OwnExecutablePath(), true);
    Log(u"Own signature: WinVerifyTrust answered " + Hex(signature.status));
    if (signature.state != tvr::TSignatureState::Broken) return {};
    return u"The installer is damaged: its signature no longer verifies (" + Hex(signature.status) + u")";
  } catch (const std::exception& e) {
    return u"The installer is damaged: " + tvr::Utf8ToUtf16(e.what());
  }
}

}  // namespace installer
