#pragma once
// The product file: a publisher's JSON description of one application (names, version, links,
// templates, options) and the files it ships (payload folder, licence, logo, icon, resource map).
// Reading it checks everything the installer would trip over later, so a build either starts
// from a sound product or stops with one line per fault, naming the key and the file.

#include <filesystem>
#include <string>
#include <vector>

#include "system/Version.h"
#include "zip/FileStamp.h"

namespace tavs::product {

// A file of the payload: its name in the archive ("\" separated) and where it is on this machine.
// A file without a host path is only announced (a build adds it later); it counts for the checks.
// A folder of the payload that must be created though it holds no file is an item too.
struct TPayloadFile {
  std::u16string entry;
  std::filesystem::path source;
  bool folder = false;
  uint64_t size = 0;
  tvr::zip::FileStamp stamp;  // its time and attributes, as the installer sets them
};

// The most a signed installer's payload may hold: the certificate table that signing appends
// after it is found through a 32-bit file offset, and the programs take some of the 4 GiB. An
// unsigned installer's payload, which travels after the image, has no limit of its own.
inline constexpr uint64_t kSignedPayloadLimit = (uint64_t{4} << 30) - (16u << 20);
// The longest name of one file or folder that Windows' file systems hold.
inline constexpr size_t kLongestPartName = 255;

struct TResourceMapItem {
  std::filesystem::path file;
  std::u16string destination;  // path template
  std::u16string resourceName;  // the installer's resource that carries the file
};

struct TProduct {
  std::filesystem::path productFile;

  std::u16string ProgramName, CompleteName, ProgramDescription, PublisherName;
  tvr::TVersion AppVersion;
  std::u16string HelpLink, SupportLink, UpdateLink;
  std::u16string License;  // the licence's name for package managers ("MIT", "Proprietary")
  std::u16string ModelID, ModelIcon, IconReference;
  bool AppShowInSettings = false;
  bool UnregisterOnUninstall = false;
  std::u16string ExecutableTemplate, AppDataTemplate, InstallRootAll, InstallRootUser;
  std::vector<std::u16string> AppProcessNames;
  bool HasLicence = false;
  bool CustomPathAllowed = false;
  bool AppModelIdPresent = false;

  // How the payload is compressed: the block form (pack/PackFormat.h; the default), or a ZIP
  // archive that standard tools read ("Compression": "zip").
  enum class TCompression { Block, Zip } Compression = TCompression::Block;
  std::filesystem::path Payload;  // the folder
  std::filesystem::path Licence;  // empty when the product has none
  std::filesystem::path Logo;
  std::filesystem::path Icon;  // empty: the programs carry the tool's own icon
  std::vector<TResourceMapItem> ResourceMap;

  std::vector<TPayloadFile> payloadFiles;  // the added files, then the folder's by entry name (files
                                           // and the folders that hold none)
};

struct TReadResult {
  TProduct product;
  std::vector<std::string> errors;    // one line each: "<file>: <key>: <what is wrong>"
  std::vector<std::string> warnings;  // one line each: "<file>: <key>: warning: <what>"; not faults
  bool ok() const { return errors.empty(); }
};

// Reads and checks a product file. Relative paths in it are taken from the file's folder.
// added: files a build puts into the payload beside the folder's own (the sample's program).
TReadResult ReadProduct(const std::filesystem::path& productFile, const std::vector<TPayloadFile>& added = {});

// The installer's file name for the product: "<ProgramName>-<a.b.c.d>-setup.exe", each space of
// the name a '-' (the name goes into the package manager's download address).
std::u16string InstallerFileName(const TProduct& product);

}  // namespace tavs::product
