#include "ProductFile.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>

#include "WingetManifest.h"
#include "system/Files.h"
#include "system/PathTemplates.h"
#include "system/ShellFolders.h"
#include "PathRoom.h"
#include "PayloadFolder.h"
#include "system/Text.h"
#include "zip/EntryName.h"
#include "zip/ZipWriter.h"

namespace tavs::product {
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Environment variables that every Windows session has; a template may use only these (and
// %installdir% where the install folder is known).
constexpr std::array<std::u16string_view, 20> kKnownVariables = {
    u"ALLUSERSPROFILE",   u"APPDATA",           u"COMMONPROGRAMFILES", u"COMMONPROGRAMFILES(X86)",
    u"COMMONPROGRAMW6432", u"HOMEDRIVE",        u"HOMEPATH",           u"LOCALAPPDATA",
    u"PROGRAMDATA",       u"PROGRAMFILES",      u"PROGRAMFILES(X86)",  u"PROGRAMW6432",
    u"PUBLIC",            u"SYSTEMDRIVE",       u"SYSTEMROOT",         u"TEMP",
    u"TMP",               u"USERNAME",          u"USERPROFILE",        u"WINDIR",
};
constexpr std::u16string_view kInstallDir = u"%installdir%\\";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

const std::set<std::string>& KnownKeys() {
  static const std::set<std::string> keys = {
      "ProgramName",        "CompleteName",     "ProgramDescription", "PublisherName",      "AppVersion",
      "HelpLink",           "SupportLink",      "UpdateLink",         "ModelID",            "ModelIcon",
      "IconReference",      "AppShowInSettings", "UnregisterOnUninstall", "ExecutableTemplate", "AppDataTemplate",
      "InstallRootAll",     "InstallRootUser",  "AppProcessNames",    "HasLicence",         "CustomPathAllowed",
      "AppModelIdPresent",  "Payload",          "Licence",            "Logo",               "Icon",
      "ResourceMap",        "License",          "Compression"};
  return keys;
}

std::string Quoted(std::u16string_view text) { return "\"" + tvr::Utf16ToUtf8(text) + "\""; }
std::string QuotedPath(const fs::path& path) { return "\"" + path.string() + "\""; }

bool IsUtf8(const std::string& bytes) { return tvr::Utf16ToUtf8(tvr::Utf8ToUtf16(bytes)) == bytes; }

std::optional<std::string> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "line 3, column 14" for a byte offset into the text.
std::string Position(const std::string& text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The part after "%installdir%\" of a template that names a file inside the install folder.
std::optional<std::u16string> InsideInstallFolder(std::u16string_view text) {
  if (text.size() <= kInstallDir.size() || !tvr::EqualsNoCaseAscii(text.substr(0, kInstallDir.size()), kInstallDir)) {
    return std::nullopt;
  }
  return std::u16string(text.substr(kInstallDir.size()));
}

uint32_t LittleEndian(const std::string& bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = size; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// What keeps the resource compiler and Windows from taking the bytes as an icon file: its
// directory, where each image lies, and each image's form (PNG or a bitmap with its info header).
std::optional<std::string> IconFault(const std::string& bytes) {
  if (bytes.size() < 6 || LittleEndian(bytes, 0, 2) != 0 || LittleEndian(bytes, 2, 2) != 1) {
    return "it does not start with an icon directory";
  }
  const size_t count = LittleEndian(bytes, 4, 2);
  if (count == 0) return "its directory lists no image";
  if (6 + 16 * count > bytes.size()) return "its directory of " + std::to_string(count) + " images runs past the end of the file";
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    const uint64_t size = LittleEndian(bytes, entry + 8, 4);
    const uint64_t offset = LittleEndian(bytes, entry + 12, 4);
    const std::string image = "image " + std::to_string(i + 1);
    if (size == 0 || offset + size > bytes.size()) return image + " lies outside the file";
    const bool png = size >= 8 && bytes.compare(offset, kPngSignature.size(), kPngSignature) == 0;
    const bool bitmap = size >= 40 && LittleEndian(bytes, offset, 4) == 40;
    if (!png && !bitmap) return image + " is neither a PNG nor a bitmap";
  }
  return std::nullopt;
}

class Reader {
 public:
  Reader(fs::path file, std::vector<TPayloadFile> added) : file_(std::move(file)), added_(std::move(added)) {
    product_.productFile = file_;
    folder_ = file_.parent_path();
  }

  TReadResult Read() {
    if (!Parse()) return Result();
    ReadTexts();
    ReadFlags();
    ReadFiles();
    ReadTemplates();
    ReadProcessNames();
    ReadModelId();
    for (const auto& [key, why] : ManifestFaults(product_)) Error(key, why);
    for (const auto& [key, value] : root_.items()) {
      if (!KnownKeys().count(key)) Error(key, "unknown key");
    }
    if (errors_.empty()) {
      for (const std::string& line : PathRoomWarnings(product_)) warnings_.push_back(file_.string() + ": " + line);
    }
    return Result();
  }

 private:
  TReadResult Result() { return TReadResult{std::move(product_), std::move(errors_), std::move(warnings_)}; }

  void Error(const std::string& key, const std::string& message) {
    errors_.push_back(file_.string() + ": " + key + ": " + message);
  }

  bool Parse() {
    const auto text = ReadBytes(file_);
    if (!text) {
      errors_.push_back(file_.string() + ": cannot be read");
      return false;
    }
    // The parser keeps the last of two equal keys; a product file that says two things is refused.
    std::vector<std::set<std::string>> open;
    std::set<std::string> twice;
    auto watch = [&](int, json::parse_event_t event, json& parsed) {
      if (event == json::parse_event_t::object_start) open.emplace_back();
      if (event == json::parse_event_t::object_end && !open.empty()) open.pop_back();
      if (event == json::parse_event_t::key && !open.empty() && !open.back().insert(parsed.get<std::string>()).second) {
        twice.insert(parsed.get<std::string>());
      }
      return true;
    };
    try {
      root_ = json::parse(*text, watch);
    } catch (const json::parse_error& e) {
      std::string what = e.what();
      const size_t detail = what.find("syntax error");
      if (detail != std::string::npos) what = what.substr(detail);
      errors_.push_back(file_.string() + ": not valid JSON (" + Position(*text, e.byte > 0 ? e.byte - 1 : 0) + "): " + what);
      return false;
    } catch (const json::exception& e) {
      // Text the parser reads but cannot hold, a number past what a double holds ("1e400").
      std::string what = e.what();
      const size_t detail = what.find("] ");
      if (detail != std::string::npos) what = what.substr(detail + 2);
      errors_.push_back(file_.string() + ": not valid JSON: " + what);
      return false;
    }
    if (!root_.is_object()) {
      errors_.push_back(file_.string() + ": not a JSON object");
      return false;
    }
    for (const auto& key : twice) Error(key, "given twice");
    return twice.empty();
  }

  // The value of a key, or null after reporting it missing.
  const json* Get(const std::string& key, bool required = true) {
    const auto it = root_.find(key);
    if (it == root_.end()) {
      if (required) Error(key, "missing");
      return nullptr;
    }
    return &*it;
  }

  std::optional<std::u16string> TextOf(const std::string& key, const json& value, bool mayBeEmpty) {
    if (!value.is_string()) {
      Error(key, "must be a text");
      return std::nullopt;
    }
    const std::u16string text = tvr::Utf8ToUtf16(value.get<std::string>());
    if (!mayBeEmpty && text.empty()) {
      Error(key, "must not be empty");
      return std::nullopt;
    }
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); })) {
      Error(key, "holds a control character");
      return std::nullopt;
    }
    return text;
  }

  std::u16string Text(const std::string& key, bool mayBeEmpty) {
    const json* value = Get(key);
    if (!value) return {};
    return TextOf(key, *value, mayBeEmpty).value_or(u"");
  }

  bool Flag(const std::string& key) {
    const json* value = Get(key);
    if (!value) return false;
    if (!value->is_boolean()) {
      Error(key, "must be true or false");
      return false;
    }
    return value->get<bool>();
  }

  // A file or folder named by the product file, relative to the product file's folder.
  std::optional<fs::path> PathOf(const std::string& key, const json& value) {
    const auto text = TextOf(key, value, false);
    if (!text) return std::nullopt;
    fs::path path = fs::path(tvr::Utf16ToUtf8(*text));
    if (path.is_relative()) path = folder_ / path;
    return path.lexically_normal();
  }

  void ReadTexts() {
    TProduct& p = product_;
    p.ProgramName = Text("ProgramName", false);
    // It names the shortcut file and the uninstall record's registry key.
    if (!p.ProgramName.empty() &&
        (p.ProgramName.find_first_of(u"\\/") != std::u16string::npos || tvr::SafeFileName(p.ProgramName) != p.ProgramName ||
         !tvr::zip::IsSafeEntryName(p.ProgramName))) {
      Error("ProgramName", Quoted(p.ProgramName) + " cannot be a file name (it names the shortcut and the uninstall record)");
    }
    p.CompleteName = Text("CompleteName", false);
    p.ProgramDescription = Text("ProgramDescription", true);
    p.PublisherName = Text("PublisherName", false);
    p.HelpLink = Text("HelpLink", true);
    p.SupportLink = Text("SupportLink", true);
    p.UpdateLink = Text("UpdateLink", true);
    p.License = Text("License", false);

    const std::u16string version = Text("AppVersion", false);
    static const std::regex form(R"(^(\d{1,5})\.(\d{1,5})\.(\d{1,5})\.(\d{1,5})$)");
    std::smatch parts;
    const std::string v8 = tvr::Utf16ToUtf8(version);
    if (!version.empty()) {
      // Four parts of 16 bits each: the form of Windows' own file and product versions.
      bool ok = std::regex_match(v8, parts, form);
      for (size_t i = 1; ok && i <= 4; ++i) ok = std::stol(parts[i].str()) <= 65535;
      if (ok) {
        p.AppVersion = tvr::TVersion::Create(version);
      } else {
        Error("AppVersion", Quoted(version) + " is not a version a.b.c.d (four numbers from 0 to 65535)");
      }
    }
  }

  void ReadFlags() {
    TProduct& p = product_;
    p.AppShowInSettings = Flag("AppShowInSettings");
    p.UnregisterOnUninstall = Flag("UnregisterOnUninstall");
    p.HasLicence = Flag("HasLicence");
    p.CustomPathAllowed = Flag("CustomPathAllowed");
    p.AppModelIdPresent = Flag("AppModelIdPresent");
  }

  void ReadCompression() {
    const json* value = Get("Compression", false);
    if (!value) return;
    const auto text = TextOf("Compression", *value, false);
    if (!text) return;
    if (*text == u"zip") {
      product_.Compression = TProduct::TCompression::Zip;
    } else if (*text != u"block") {
      Error("Compression", Quoted(*text) + " is not \"block\" or \"zip\"");
    }
  }

  void ReadFiles() {
    ReadCompression();
    ReadPayload();
    TProduct& p = product_;
    p.Licence = CheckedFile("Licence", p.HasLicence, [](const std::string& bytes) -> std::optional<std::string> {
      if (!IsUtf8(bytes)) return "is not UTF-8 text";
      if (bytes.empty()) return "is empty";
      return std::nullopt;
    });
    p.Logo = CheckedFile("Logo", true, [](const std::string& bytes) -> std::optional<std::string> {
      if (!bytes.starts_with(kPngSignature)) return "is not a PNG picture";
      return std::nullopt;
    });
    p.Icon = CheckedFile("Icon", false, [](const std::string& bytes) -> std::optional<std::string> {
      if (const auto fault = IconFault(bytes)) return "is not an icon file (.ico): " + *fault;
      return std::nullopt;
    });
    ReadResourceMap();
  }

  // A file named by the key, once it can be read and check finds nothing wrong with its bytes
  // (check's text follows the file's name); otherwise empty, after reporting the fault.
  fs::path CheckedFile(const std::string& key, bool required,
                       const std::function<std::optional<std::string>(const std::string&)>& check) {
    const json* value = Get(key, required);
    const auto path = value ? PathOf(key, *value) : std::nullopt;
    if (!path) return {};
    const auto bytes = fs::is_regular_file(*path) ? ReadBytes(*path) : std::nullopt;
    if (!bytes) {
      Error(key, "file not found: " + QuotedPath(*path));
      return {};
    }
    if (const auto fault = check(*bytes)) {
      Error(key, QuotedPath(*path) + " " + *fault);
      return {};
    }
    return *path;
  }

  void ReadPayload() {
    const json* value = Get("Payload");
    if (!value) return;
    const auto folder = PathOf("Payload", *value);
    if (!folder) return;
    if (!fs::is_directory(*folder)) {
      Error("Payload", "folder not found: " + QuotedPath(*folder));
      return;
    }
    product_.Payload = *folder;
    const tavs::payload::TPayloadScan scan = tavs::payload::ScanPayloadFolder(*folder);
    for (const std::string& fault : scan.faults) Error("Payload", fault);
    std::vector<TPayloadFile> files;
    for (const auto& item : scan.items) files.push_back({item.entry, item.source, item.folder, item.size, item.stamp});
    const bool holdsFiles = std::any_of(files.begin(), files.end(), [](const TPayloadFile& f) { return !f.folder; });
    if (!holdsFiles && added_.empty()) {
      Error("Payload", QuotedPath(*folder) + " holds no files");
      return;
    }
    // The build's own files first, in the order given, then the folder's in name order.
    std::vector<TPayloadFile> added = added_;
    for (TPayloadFile& f : added) {
      std::error_code ec;
      if (f.source.empty() || !fs::is_regular_file(f.source, ec)) continue;
      f.size = fs::file_size(f.source, ec);
      f.stamp = tavs::payload::StampOf(f.source);
    }
    files.insert(files.begin(), added.begin(), added.end());
    // Windows sees one file where this machine may see two.
    std::map<std::u16string, std::u16string> byFoldedName;
    for (const auto& f : files) {
      if (!tvr::zip::IsSafeEntryName(f.entry)) {
        Error("Payload", Quoted(f.entry) + " is a name the installer refuses to write");
      } else {
        CheckNameLimits(f);
      }
      const auto [at, fresh] = byFoldedName.emplace(tvr::LowerAscii(f.entry), f.entry);
      if (!fresh) Error("Payload", Quoted(at->second) + " and " + Quoted(f.entry) + " are one file on Windows");
    }
    product_.payloadFiles = std::move(files);
  }

  // The limits a name meets before anything is compressed: what an archive entry holds, and what
  // one name on Windows holds.
  void CheckNameLimits(const TPayloadFile& f) {
    try {
      tvr::zip::CheckEntryName(f.entry, f.folder);
    } catch (const std::invalid_argument& e) {
      Error("Payload", e.what());
      return;
    }
    for (const std::u16string& part : tvr::Split(f.entry, u'\\')) {
      if (part.size() > kLongestPartName) {
        Error("Payload", Quoted(f.entry) + " has a name of " + std::to_string(part.size()) +
                             " characters; Windows holds at most " + std::to_string(kLongestPartName) + " in one name");
        return;
      }
    }
  }

  void ReadResourceMap() {
    const json* value = Get("ResourceMap");
    if (!value) return;
    if (!value->is_array()) {
      Error("ResourceMap", "must be a list of {\"file\": ..., \"destination\": ...}");
      return;
    }
    for (size_t i = 0; i < value->size(); ++i) {
      const std::string at = "ResourceMap[" + std::to_string(i) + "]";
      const json& item = (*value)[i];
      if (!item.is_object() || item.size() != 2 || !item.contains("file") || !item.contains("destination")) {
        Error(at, "must be {\"file\": ..., \"destination\": ...}");
        continue;
      }
      TResourceMapItem entry;
      const auto file = PathOf(at + ".file", item["file"]);
      if (file && !fs::is_regular_file(*file)) Error(at + ".file", "file not found: " + QuotedPath(*file));
      const auto destination = TextOf(at + ".destination", item["destination"], false);
      if (!file || !destination) continue;
      CheckTemplate(at + ".destination", *destination, true);
      entry.file = *file;
      entry.destination = *destination;
      entry.resourceName = u"RESMAP_" + tvr::IntToText(static_cast<long long>(i + 1));
      product_.ResourceMap.push_back(std::move(entry));
    }
  }

  // A template may name only variables that every Windows has, %installdir% where the install
  // folder is known, and the shell folders the installer can look up.
  void CheckTemplate(const std::string& key, std::u16string_view text, bool installDirKnown) {
    std::vector<std::u16string> names;
    tvr::PathSources sources;
    sources.environment = [&](std::u16string_view name) -> std::optional<std::u16string> {
      names.emplace_back(name);
      return std::nullopt;
    };
    static const auto shellNames = [] {
      std::vector<std::pair<std::u16string, std::u16string>> list;
      for (int i = 0; i <= 30; ++i) {
        const auto user = tvr::UserShellFolderValueName(i);
        const auto common = tvr::CommonShellFolderValueName(i);
        if (user && !user->empty()) list.emplace_back(*user, u"C:\\");
        if (common) list.emplace_back(*common, u"C:\\");
      }
      return list;
    }();
    sources.shellFolders = [](bool) { return shellNames; };
    tvr::ExpandEnvironmentNames(text, false, sources);
    if (static_cast<size_t>(std::count(text.begin(), text.end(), u'%')) != 2 * names.size()) {
      Error(key, Quoted(text) + " has a % without its variable name and closing %");
    }
    for (const auto& name : names) {
      if (tvr::EqualsNoCaseAscii(name, u"installdir")) {
        if (!installDirKnown) Error(key, "%installdir% is not known here: the install folder is not chosen yet");
        continue;
      }
      const bool known = std::any_of(kKnownVariables.begin(), kKnownVariables.end(),
                                     [&](std::u16string_view v) { return tvr::EqualsNoCaseAscii(v, name); });
      if (!known) Error(key, "unknown variable %" + tvr::Utf16ToUtf8(name) + "% in " + Quoted(text));
    }
    const std::u16string expanded = tvr::ExpandShellNames(text, sources);
    const size_t shell = tvr::FindNoCaseAscii(expanded, u"shell:");
    if (shell != std::u16string::npos) {
      const size_t end = expanded.find(u'\\', shell);
      Error(key, "unknown shell folder " + Quoted(expanded.substr(shell, end == std::u16string::npos ? end : end - shell)));
    }
  }

  bool InPayload(std::u16string_view relative) const {
    const std::u16string folded = tvr::LowerAscii(relative);
    return std::any_of(product_.payloadFiles.begin(), product_.payloadFiles.end(),
                       [&](const TPayloadFile& f) { return !f.folder && tvr::LowerAscii(f.entry) == folded; });
  }

  bool InResourceMap(std::u16string_view destination) const {
    return std::any_of(product_.ResourceMap.begin(), product_.ResourceMap.end(),
                       [&](const TResourceMapItem& r) { return tvr::EqualsNoCaseAscii(r.destination, destination); });
  }

  std::string PayloadName() const { return QuotedPath(product_.Payload); }

  void ReadTemplates() {
    TProduct& p = product_;
    const bool payloadKnown = !p.payloadFiles.empty();
    p.ExecutableTemplate = Text("ExecutableTemplate", false);
    if (!p.ExecutableTemplate.empty()) {
      CheckTemplate("ExecutableTemplate", p.ExecutableTemplate, true);
      const auto inside = InsideInstallFolder(p.ExecutableTemplate);
      if (!inside) {
        Error("ExecutableTemplate", "must be %installdir%\\ followed by the program's path in the payload");
      } else if (payloadKnown && !InPayload(*inside)) {
        Error("ExecutableTemplate", Quoted(*inside) + " is not in the payload " + PayloadName());
      }
    }
    for (const auto& [key, target] : {std::pair{"ModelIcon", &p.ModelIcon}, std::pair{"IconReference", &p.IconReference}}) {
      *target = Text(key, true);
      if (target->empty()) continue;
      CheckTemplate(key, *target, true);
      // An icon reference may end in ",<index>".
      std::u16string file;
      int32_t index = 0;
      tvr::SplitIconLocation(*target, file, index, [](const std::u16string&) { return false; });
      const auto inside = InsideInstallFolder(file);
      if (inside && payloadKnown && !InPayload(*inside) && !InResourceMap(file)) {
        Error(key, Quoted(*inside) + " is neither in the payload " + PayloadName() + " nor in the ResourceMap");
      }
    }
    for (const auto& [key, target] : {std::pair{"AppDataTemplate", &p.AppDataTemplate},
                                      std::pair{"InstallRootAll", &p.InstallRootAll},
                                      std::pair{"InstallRootUser", &p.InstallRootUser}}) {
      *target = Text(key, false);
      if (!target->empty()) CheckTemplate(key, *target, false);
    }
  }

  void ReadProcessNames() {
    const json* value = Get("AppProcessNames");
    if (!value) return;
    if (!value->is_array()) {
      Error("AppProcessNames", "must be a list of program file names");
      return;
    }
    for (const json& item : *value) {
      const auto name = TextOf("AppProcessNames", item, false);
      if (!name) continue;
      if (name->find_first_of(u"\\/:") != std::u16string::npos) {
        Error("AppProcessNames", Quoted(*name) + " must be a file name without a folder");
        continue;
      }
      const bool found = std::any_of(product_.payloadFiles.begin(), product_.payloadFiles.end(), [&](const TPayloadFile& f) {
        return !f.folder && tvr::EqualsNoCaseAscii(tvr::ExtractFileName(f.entry), *name);
      });
      if (!found && !product_.payloadFiles.empty()) {
        Error("AppProcessNames", Quoted(*name) + " is not in the payload " + PayloadName());
      }
      product_.AppProcessNames.push_back(*name);
    }
  }

  // An app user model id: at most 128 characters, no spaces, "Company.Product[.SubProduct...]".
  void ReadModelId() {
    TProduct& p = product_;
    p.ModelID = Text("ModelID", true);
    if (p.ModelID.empty()) {
      if (p.AppModelIdPresent) Error("ModelID", "must not be empty while AppModelIdPresent is true");
      return;
    }
    static const std::regex form(R"(^[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)+$)");
    if (p.ModelID.size() > 128 || !std::regex_match(tvr::Utf16ToUtf8(p.ModelID), form)) {
      Error("ModelID", Quoted(p.ModelID) +
                           " is not an app user model id (Company.Product, letters, digits, '-' and '_', at most 128)");
    }
  }

  fs::path file_;
  fs::path folder_;
  std::vector<TPayloadFile> added_;
  json root_;
  TProduct product_;
  std::vector<std::string> errors_;
  std::vector<std::string> warnings_;
};

}  // namespace

TReadResult ReadProduct(const fs::path& productFile, const std::vector<TPayloadFile>& added) {
  return Reader(productFile, added).Read();
}

std::u16string InstallerFileName(const TProduct& product) {
  return tvr::ReplaceAll(product.ProgramName, u" ", u"-") + u"-" + product.AppVersion.ToString() + u"-setup.exe";
}

}  // namespace tavs::product
