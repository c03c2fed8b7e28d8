#include "installer/Payload.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <exception>

#include "localization/AppLocalizationsGlobal.h"
#include "pack/PackFormat.h"
#include "setup/logic/InstallerShared.h"
#include "setup/RunLog.h"
#include "system/Authenticode_win.h"
#include "system/FileRemoval_win.h"
#include "system/Files_win.h"
#include "system/Handle_win.h"
#include "system/Sha256.h"
#include "system/Text.h"
#include "system/WinText_win.h"
#include "zip/AppendedPayload.h"
#include "zip/ZipError.h"
#include "zip/ZipFileSource_win.h"

namespace installer {
namespace {

// append_payload.py finds this mark in the linked image and writes the payload's SHA-256 after it.
// Volatile: the compiler must read what is in the file, not the zeros it was compiled with.
constexpr size_t kDigestMarkSize = 16;
[[gnu::used]] const volatile uint8_t kPayloadDigest[kDigestMarkSize + 32] = "TavsPayloadSha2:";

std::array<uint8_t, 32> BuiltWithDigest() {
  std::array<uint8_t, 32> digest{};
  for (size_t i = 0; i < digest.size(); ++i) digest[i] = kPayloadDigest[kDigestMarkSize + i];
  return digest;
}

struct OwnFile {
  std::u16string path;
  std::shared_ptr<const tvr::UniqueFileHandle> handle;
  std::unique_ptr<tvr::zip::ZipSource> file;
  tvr::zip::AppendedPayload where;
};

OwnFile OpenOwnFile() {
  OwnFile own;
  own.path = tvr::OwnExecutablePath();
  // Shared for reading and for renaming or deleting (the running program's file may be moved
  // away to be deleted), never for writing: the bytes stay those that were checked.
  own.handle = std::make_shared<const tvr::UniqueFileHandle>(
      CreateFileW(tvr::W(own.path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!*own.handle) throw tvr::zip::ZipError(tvr::zip::ZipErrorKind::OpenFailed, own.path);
  own.file = tvr::zip::FileSourceOver(own.handle);
  own.where = tvr::zip::FindAppendedPayload(*own.file);
  return own;
}

const OwnFile& Own() {
  static const OwnFile own = OpenOwnFile();
  return own;
}

std::u16string Hex(uint32_t value) {
  std::u16string text = u"0x";
  for (int shift = 28; shift >= 0; shift -= 4) text.push_back(u"0123456789ABCDEF"[(value >> shift) & 0xF]);
  return text;
}

}  // namespace

std::unique_ptr<tvr::zip::ZipSource> PayloadBytes() {
  const OwnFile& own = Own();
  return tvr::zip::SliceOf(own.file->NewReader(), own.where.offset, own.where.size);
}

bool PayloadIsBlockForm() {
  static const bool block = [] {
    const std::unique_ptr<tvr::zip::ZipSource> bytes = PayloadBytes();
    return bytes->Size() >= tvr::pack::kMagicSize && tvr::pack::StartsAsPack(bytes->Read(0, tvr::pack::kMagicSize));
  }();
  return block;
}

const tvr::pack::PackArchive& PayloadPack() {
  static const tvr::pack::PackArchive archive = tvr::pack::PackArchive::Open(PayloadBytes(), tvr::FoldPathCase);
  return archive;
}

const tvr::zip::ZipArchive& PayloadArchive() {
  static const tvr::zip::ZipArchive archive(PayloadBytes());
  return archive;
}

std::u16string WhyInstallerDamaged() {
  const auto text = [](std::u16string_view key) { return tvr::languages::Translate(key, u"DIALOGS"); };
  try {
    const std::array<uint8_t, 32> expected = BuiltWithDigest();
    if (std::all_of(expected.begin(), expected.end(), [](uint8_t b) { return b == 0; })) {
      return text(u"damaged_nodigest_text");
    }
    const OwnFile& own = Own();
    const std::unique_ptr<tvr::zip::ZipSource> reader = own.file->NewReader();
    tvr::Sha256 hash;
    constexpr uint64_t kPiece = 1 << 20;
    for (uint64_t done = 0; done < own.where.size;) {
      const size_t piece = static_cast<size_t>(std::min(kPiece, own.where.size - done));
      hash.Update(reader->Read(own.where.offset + done, piece));
      done += piece;
    }
    // The trailer's copy is only where to look; what counts is the digest the image carries.
    if (hash.Finish() != expected) {
      return text(u"damaged_digest_text");
    }
    // A signed installer is also checked as a whole: a change to its image breaks the signature.
    const bool hasCertificateTable = tvr::zip::SignedContentEnd(*reader) < reader->Size();
    if (!hasCertificateTable) return {};
    const tvr::TSignatureCheck signature = tvr::CheckSignature(own.path, own.handle->get(), true);
    setup::Log(u"Own signature: WinVerifyTrust answered " + Hex(signature.status));
    if (signature.state != tvr::TSignatureState::Broken) return {};
    return setup::FormatOne(text(u"damaged_signature_text"), Hex(signature.status));
  } catch (const std::exception& e) {
    // The reason stays as the reader names it: a detail for whoever looks into the file.
    return setup::FormatOne(text(u"damaged_unreadable_text"), tvr::Utf8ToUtf16(e.what()));
  }
}

}  // namespace installer
