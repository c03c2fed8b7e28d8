#pragma once
// An update writes only what changed: a file of the previous installation whose bytes the new
// version has unchanged is taken into the staging folder by a hard link (a copy where the volume
// has none), and the previous installation stays whole until the switch as before. Whether the
// bytes are the same is decided on the installed file's real content, compared while the payload
// streams in, never on its manifest line alone: a damaged installed file is written anew.

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "zip/FileSink.h"

namespace installer {

// The files of our installation in installFolder (folded paths relative to it) that the payload
// holds at the same path, with the same size and, where the payload carries one (the block form),
// the same SHA-256 as its manifest says: those an update will most likely take over. Step 1's look
// for held files and the disk space check skip them. Empty when the folder holds no installation
// of this product.
std::set<std::u16string> FilesLikelyUnchanged(const std::u16string& installFolder);

// A sink over inner for an extraction into the staging folder staging (with its trailing
// separator): a file whose path relative to it is one of FilesLikelyUnchanged(installFolder) is
// compared with the installed file as its bytes come; when they are all the same (and so are its
// read-only and hidden bits), the installed file is linked or copied into place, else the file is
// written through inner as always. Thread-safe like inner.
class TReusingSink final : public tvr::zip::FileSink {
 public:
  TReusingSink(tvr::zip::FileSink& inner, const std::u16string& installFolder, const std::u16string& staging);
  // The same for the files given (folded, relative to the install folder) instead.
  TReusingSink(tvr::zip::FileSink& inner, const std::u16string& installFolder, const std::u16string& staging,
               std::set<std::u16string> candidates);

  void CreateFolders(const std::u16string& path) override { inner_.CreateFolders(path); }
  std::unique_ptr<tvr::zip::OutputFile> OpenForWrite(const std::u16string& path) override;
  void RemoveFile(const std::u16string& path) noexcept override { inner_.RemoveFile(path); }
  void StampFolder(const std::u16string& path, const tvr::zip::FileStamp& stamp) override {
    inner_.StampFolder(path, stamp);
  }

  // What the files written so far came to.
  struct TCounts {
    long long linked = 0, copied = 0, written = 0;
  };
  TCounts Counts() const;
  void Count(long long TCounts::*which);

 private:
  friend class TComparingFile;

  tvr::zip::FileSink& inner_;
  std::u16string installFolder_;  // extended form, with its trailing separator
  std::u16string staging_;        // folded, with its trailing separator
  std::set<std::u16string> candidates_;
  mutable std::mutex mutex_;
  TCounts counts_;
};

// Block payload only, before its extraction into staging (through sink): every installed file that
// FilesLikelyUnchanged names is read (on up to eight threads) and, when its size, SHA-256 and
// read-only and hidden bits are the payload's, linked or copied into place. Per file of the
// payload's table, whether it is in place now (for tvr::pack::ExtractAll's placed).
std::vector<uint8_t> PlaceUnchangedFiles(const std::u16string& installFolder, const std::u16string& staging,
                                         TReusingSink& sink);

// Copies the file from to to, a path below the staging folder staging, through a TReusingSink:
// the installed file at its place is taken over when it is the same. The copy gets from's
// modification time. False when it cannot.
bool CopyIntoStaging(const std::u16string& from, const std::u16string& to, const std::u16string& installFolder,
                     const std::u16string& staging);

// The log line of what an extraction through sink wrote, linked and copied.
std::u16string ReuseLine(const TReusingSink::TCounts& counts);

}  // namespace installer
