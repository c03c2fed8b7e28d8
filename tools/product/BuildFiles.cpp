#include "BuildFiles.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "setup/logic/InstallerConfig.h"
#include "system/Text.h"
#include "pack/writer/PackWriter.h"
#include "zip/ZipWriter.h"

namespace tavs::product {
namespace fs = std::filesystem;

namespace {

char Hex(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

std::string HexDigits(uint32_t value, int digits) {
  std::string out;
  for (int i = digits - 1; i >= 0; --i) out += Hex(value >> (4 * i));
  return out;
}

// A C++ UTF-16 literal. Texts hold no control characters (the product file is refused otherwise).
std::string CppText(std::u16string_view text) {
  std::string out = "u\"";
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c <= 0xFFFF) {
      out += "\\u" + HexDigits(c, 4);
    } else {
      out += "\\U" + HexDigits(c, 8);
    }
  }
  return out + "\"";
}

// A resource-script wide string. The compiler reads "\x" escapes greedily, so a hex digit right
// after one is escaped as well.
std::string RcText(std::u16string_view text) {
  std::string out = "L\"";
  bool afterEscape = false;
  for (char16_t c : text) {
    const bool hexDigit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    if (c >= 0x80 || c == u'"' || c == u'\\' || (afterEscape && hexDigit)) {
      out += "\\x" + HexDigits(c, 4);
      afterEscape = true;
    } else {
      out += static_cast<char>(c);
      afterEscape = false;
    }
  }
  return out + "\"";
}

// A path in a resource script, with forward slashes.
std::string RcPath(const fs::path& path) { return "\"" + fs::absolute(path).generic_string() + "\""; }

// A path in a make-style dependency file: spaces, '#' and '$' escaped.
std::string DepPath(const fs::path& path) {
  std::string out;
  for (char c : fs::absolute(path).generic_string()) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// A file that cannot be written whole is not left half-written.
void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  if (!out) {
    std::error_code ignored;
    fs::remove(path, ignored);
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Flag(bool value) { return value ? "true" : "false"; }

// The payload's files and folders with their sizes, times and attributes: when it is unchanged the
// archive is kept.
std::string PayloadListing(const TProduct& product) {
  std::ostringstream out;
  for (const auto& f : product.payloadFiles) {
    out << (f.folder ? "folder" : "file") << '\t' << tvr::Utf16ToUtf8(f.entry) << '\t'
        << (f.folder ? std::string() : fs::absolute(f.source).string()) << '\t' << f.size << '\t' << f.stamp.modified
        << '\t' << f.stamp.attributes << '\n';
  }
  return out.str();
}


// Threads that compress the payload: every processor, unless TAVS_JOBS gives the count, as it does
// for the build that runs this tool.
unsigned PayloadThreads() {
  const char* jobs = std::getenv("TAVS_JOBS");
  if (jobs == nullptr || *jobs == '\0') return 0;
  const std::string_view text(jobs);
  unsigned count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size() || count == 0) {
    throw std::runtime_error("TAVS_JOBS must be a number of jobs (1 or more), not \"" + std::string(text) + "\"");
  }
  return count;
}

[[noreturn]] void SignedLimitPassed(const std::string& where) {
  throw std::runtime_error("Payload: compressed, the payload passes " + tvr::GroupedDigits(kSignedPayloadLimit) +
                           " bytes" + where + ": a signed installer must stay below 4 GiB "
                           "(its certificate table is found through a 32-bit file offset); package it unsigned");
}

void WriteZipPayload(const TProduct& product, const fs::path& file, uint64_t limit) {
  try {
    // Removed again by the writer unless it is finished.
    tvr::zip::ZipWriter writer(file.string(), {.sizeLimit = limit, .threads = PayloadThreads()});
    for (const auto& f : product.payloadFiles) {
      if (f.folder) {
        writer.AddFolder(f.entry, f.stamp);
      } else {
        writer.AddFileFromDisk(f.entry, f.source.string(), f.stamp);
      }
    }
    writer.Finish();
  } catch (const tvr::zip::ZipSizeLimitError& e) {
    SignedLimitPassed(" at \"" + tvr::Utf16ToUtf8(e.Entry()) + "\"");
  }
}

// The block form of the same items: names with "/", in the packing order.
void WriteBlockPayload(const TProduct& product, const fs::path& file, uint64_t limit) {
  tvr::pack::SourceTree tree;
  for (const auto& f : product.payloadFiles) {
    const std::u16string name = tvr::ReplaceAll(f.entry, u"\\", u"/");
    if (f.folder) {
      tree.emptyFolders.push_back({name, f.stamp.modified, f.stamp.attributes});
    } else {
      tree.files.push_back({name, f.source, nullptr, f.size, f.stamp.modified, f.stamp.attributes,
                            tvr::pack::IsExecutable(f.source)});
    }
  }
  tvr::pack::OrderForPacking(tree.files);
  tvr::pack::PackSettings settings;
  settings.threads = PayloadThreads();
  const tvr::pack::PackStats stats = tvr::pack::WritePackFile(tree, settings, file);
  if (limit != 0 && stats.payloadBytes > limit) {
    std::error_code ec;
    fs::remove(file, ec);
    SignedLimitPassed("");
  }
}

void WritePayload(const TProduct& product, const fs::path& folder, bool forSigning) {
  const fs::path payload = folder / "payload.bin";
  const fs::path listing = folder / "payload.list";
  const bool zip = product.Compression == TProduct::TCompression::Zip;
  // The block form names its block size, dictionary and slices, so that a payload written under
  // another rule is written again.
  uint64_t bytes = 0;
  for (const auto& f : product.payloadFiles) bytes += f.folder ? 0 : f.size;
  const std::string form = zip ? std::string("zip")
                               : "block " + std::to_string(tvr::pack::BlockSizeFor(bytes)) + " dictionary " +
                                     std::to_string(tvr::pack::kDefaultLzmaDictionary) + " slices " +
                                     std::to_string(tvr::pack::kSliceDictionaries);
  const std::string now = form + "\n" + PayloadListing(product);
  std::error_code ec;
  const uint64_t limit = forSigning ? kSignedPayloadLimit : 0;
  if (fs::exists(payload) && fs::exists(listing) && ReadAll(listing) == now &&
      (limit == 0 || fs::file_size(payload) <= limit)) {
    fs::last_write_time(payload, fs::file_time_type::clock::now(), ec);  // up to date for the build
    if (!ec) return;
  }
  fs::remove(listing, ec);
  const fs::path fresh = folder / "payload.bin.new";
  if (zip) {
    WriteZipPayload(product, fresh, limit);
  } else {
    WriteBlockPayload(product, fresh, limit);
  }
  fs::rename(fresh, payload);
  Write(listing, now);
}

// The dependency lines of a make-style file: `target` and every input.
std::string DepFile(const fs::path& target, const std::vector<fs::path>& inputs) {
  std::string out = DepPath(target) + ":";
  for (const fs::path& input : inputs) out += " \\\n  " + DepPath(input);
  return out + "\n";
}

// What the payload is made of: the product file, the payload folder and each of its folders (a
// folder changes when a file is added to it or removed from it), and every file.
std::vector<fs::path> PayloadInputs(const TProduct& product) {
  std::vector<fs::path> inputs{product.productFile};
  if (!product.Payload.empty()) {
    inputs.push_back(product.Payload);
    for (const auto& item : fs::recursive_directory_iterator(product.Payload)) {
      if (item.is_directory()) inputs.push_back(item.path());
    }
  }
  for (const auto& f : product.payloadFiles) {
    if (!f.folder) inputs.push_back(f.source);
  }
  return inputs;
}

}  // namespace

std::string ConfigSource(const TProduct& p) {
  std::ostringstream out;
  out << "// Generated by tavs-product from " << p.productFile.string() << ": edit the product file, not this one.\n"
      << "#include \"setup/logic/InstallerConfig.h\"\n\n"
      << "namespace setup::config {\n";
  out << "namespace {\n";
  if (!p.AppProcessNames.empty()) {
    out << "constexpr std::u16string_view kAppProcessNames[] = {";
    for (size_t i = 0; i < p.AppProcessNames.size(); ++i) out << (i ? ", " : "") << CppText(p.AppProcessNames[i]);
    out << "};\n";
  }
  if (!p.ResourceMap.empty()) {
    out << "constexpr std::pair<std::u16string_view, std::u16string_view> kResourceMap[] = {\n";
    for (const auto& r : p.ResourceMap) out << "    {" << CppText(r.resourceName) << ", " << CppText(r.destination) << "},\n";
    out << "};\n";
  }
  out << "}  // namespace\n\n";
  auto text = [&](const char* name, std::u16string_view value) {
    out << "constinit const std::u16string_view " << name << " = " << CppText(value) << ";\n";
  };
  auto flag = [&](const char* name, bool value) { out << "constinit const bool " << name << " = " << Flag(value) << ";\n"; };
  text("ProgramName", p.ProgramName);
  text("CompleteName", p.CompleteName);
  text("ProgramDescription", p.ProgramDescription);
  text("PublisherName", p.PublisherName);
  out << "constinit const tvr::TVersion AppVersion = {" << p.AppVersion.Major << ", " << p.AppVersion.Minor << ", "
      << p.AppVersion.Maintenance << ", " << p.AppVersion.Build << "};\n";
  text("HelpLink", p.HelpLink);
  text("SupportLink", p.SupportLink);
  text("UpdateLink", p.UpdateLink);
  text("ModelID", p.ModelID);
  text("ModelIcon", p.ModelIcon);
  text("IconReference", p.IconReference);
  flag("AppShowInSettings", p.AppShowInSettings);
  flag("UnregisterOnUninstall", p.UnregisterOnUninstall);
  text("ExecutableTemplate", p.ExecutableTemplate);
  text("AppDataTemplate", p.AppDataTemplate);
  text("InstallRootAll", p.InstallRootAll);
  text("InstallRootUser", p.InstallRootUser);
  out << "constinit const std::span<const std::u16string_view> AppProcessNames"
      << (p.AppProcessNames.empty() ? "{}" : " = kAppProcessNames") << ";\n";
  out << "constinit const std::span<const std::pair<std::u16string_view, std::u16string_view>> ResourceMap"
      << (p.ResourceMap.empty() ? "{}" : " = kResourceMap") << ";\n";
  flag("HasLicence", p.HasLicence);
  flag("CustomPathAllowed", p.CustomPathAllowed);
  flag("AppModelIdPresent", p.AppModelIdPresent);
  out << "\n}  // namespace setup::config\n";
  return out.str();
}

std::string ResourceHeader(const TProduct& p) {
  const tvr::TVersion& v = p.AppVersion;
  std::ostringstream out;
  out << "// Generated by tavs-product from " << p.productFile.string() << ".\n"
      << "#define TAVS_PRODUCT_PROGRAM_NAME " << RcText(p.ProgramName) << "\n"
      << "#define TAVS_PRODUCT_COMPLETE_NAME " << RcText(p.CompleteName) << "\n"
      << "#define TAVS_PRODUCT_DESCRIPTION " << RcText(p.ProgramDescription) << "\n"
      << "#define TAVS_PRODUCT_PUBLISHER " << RcText(p.PublisherName) << "\n"
      << "#define TAVS_PRODUCT_VERSION " << v.Major << "," << v.Minor << "," << v.Maintenance << "," << v.Build << "\n"
      << "#define TAVS_PRODUCT_VERSION_TEXT " << RcText(v.ToString()) << "\n";
  return out.str();
}

std::string LicenceUtf16(const std::string& utf8) {
  std::string_view text = utf8;
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
  std::string out = "\xFF\xFE";
  auto put = [&](char16_t c) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  };
  for (char16_t c : tvr::Utf8ToUtf16(text)) {
    if (c == u'\r') continue;
    if (c == u'\n') put(u'\r');
    put(c);
  }
  return out;
}

void WriteBuildFiles(const TProduct& p, const fs::path& folder, bool configOnly, const fs::path& defaultIcon) {
  fs::create_directories(folder);
  Write(folder / "InstallerConfig.cpp", ConfigSource(p));
  Write(folder / "product.rc.h", ResourceHeader(p));
  if (configOnly) return;
  const fs::path icon = p.Icon.empty() ? defaultIcon : p.Icon;
  if (icon.empty()) throw std::runtime_error("the product has no Icon and no default icon was given");
  std::ostringstream rc;
  rc << "// Generated by tavs-product from " << p.productFile.string() << ".\n";
  if (p.HasLicence) {
    rc << tvr::Utf16ToUtf8(setup::config::LicenceResource) << " RCDATA " << RcPath(folder / "licence.utf16") << "\n";
  }
  for (const auto& r : p.ResourceMap) rc << tvr::Utf16ToUtf8(r.resourceName) << " RCDATA " << RcPath(r.file) << "\n";
  Write(folder / "resources.rc", rc.str());
  Write(folder / "licence.utf16", p.HasLicence ? LicenceUtf16(ReadAll(p.Licence)) : std::string());
  Write(folder / "logo.png", ReadAll(p.Logo));
  Write(folder / "icon.ico", ReadAll(icon));
  Write(folder / "complete-name.txt", tvr::Utf16ToUtf8(p.CompleteName) + "\n");
  std::vector<fs::path> inputs{p.productFile};
  if (!p.Licence.empty()) inputs.push_back(p.Licence);
  inputs.push_back(p.Logo);
  inputs.push_back(icon);
  for (const auto& r : p.ResourceMap) inputs.push_back(r.file);
  Write(folder / "product.d", DepFile(folder / "InstallerConfig.cpp", inputs));
}

void WritePayloadFiles(const TProduct& p, const fs::path& folder, bool forSigning) {
  fs::create_directories(folder);
  WritePayload(p, folder, forSigning);
  Write(folder / "payload.d", DepFile(folder / "payload.bin", PayloadInputs(p)));
}

}  // namespace tavs::product
