#include "WingetManifest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "system/Text.h"

namespace tavs::product {
namespace {

// What the installer's command line offers a package manager (docs/command-line.md, "Installer command line").
// One switch set per install scope; winget replaces the tokens in angle brackets.
constexpr const char* kSilent = "--silent";
constexpr const char* kSilentWithProgress = "--start --auto-close";
constexpr const char* kInstallLocation = "--installpath \"<INSTALLPATH>\"";
constexpr const char* kLog = "--log \"<LOGPATH>\"";
struct Scope {
  const char* name;
  const char* switches;
  const char* elevation;  // nullptr: runs either way
};
// A package manager updates while the application may run: it is asked to close rather than waited for.
constexpr Scope kScopes[] = {{"user", "--user --close-applications", nullptr},
                             {"machine", "--alluser --close-applications", "elevationRequired"}};

// Exit codes of the installer that mean something a package manager can tell its user (docs/command-line.md,
// "Installer exit codes"). 2 is a plain failure, 3 cannot happen once elevation is required, and
// 12 belongs to --uninstall.
struct ReturnCode {
  int code;
  const char* response;
};
constexpr ReturnCode kExpectedReturnCodes[] = {
    {4, "downgrade"},          // a newer version is installed
    {5, "installInProgress"},  // another installer is running
    {11, "invalidParameter"},  // --installpath's folder cannot hold the install, or --log cannot be opened
    {15, "custom"},            // an update installer over another version than its own: install the full one
};

// The publisher fills in where the installer is published.
constexpr const char* kInstallerBase = "https://example.invalid/";

// The lengths the schemas allow the values that come from the product file (in characters).
struct TextLimit {
  const char* productKey;
  const char* manifestKey;
  size_t min, max;
};
constexpr TextLimit kPublisher = {"PublisherName", "Publisher", 2, 256};
constexpr TextLimit kPackageName = {"CompleteName", "PackageName", 2, 256};
constexpr TextLimit kLicense = {"License", "License", 3, 512};
constexpr TextLimit kShortDescription = {"ProgramDescription", "ShortDescription", 3, 256};
constexpr TextLimit kProductCode = {"ProgramName", "ProductCode", 1, 255};
constexpr size_t kMaxUrl = 2048;

std::string Yaml(std::u16string_view text) { return nlohmann::json(tvr::Utf16ToUtf8(text)).dump(); }
std::string Yaml(const std::string& text) { return nlohmann::json(text).dump(); }

// Characters as a JSON schema counts them (code points).
size_t Characters(std::u16string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char16_t c) { return c < 0xDC00 || c > 0xDFFF; }));
}

// A part of a package identifier: no white space, no '.', none of \ / : * ? " < > |, at most 32.
std::string IdentifierPart(std::u16string_view text, const char* fallback) {
  std::u16string part;
  for (char16_t c : text) {
    if (c <= 0x20 || std::u16string_view(u".\\/:*?\"<>|").find(c) != std::u16string_view::npos) continue;
    if (part.size() < 32) part += c;
  }
  return part.empty() ? fallback : tvr::Utf16ToUtf8(part);
}

// The manifest's short description: the product's description, or its name when it has none.
const std::u16string& ShortDescription(const TProduct& p) {
  return p.ProgramDescription.empty() ? p.CompleteName : p.ProgramDescription;
}

// A link winget takes: http or https, at most 2048 characters; others are left out.
bool WingetUrl(std::u16string_view link) {
  const std::string url = tvr::Utf16ToUtf8(link);
  const auto starts = [&](const char* scheme) {
    const std::string s = scheme;
    return url.size() > s.size() && std::equal(s.begin(), s.end(), url.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return (starts("http://") || starts("https://")) && Characters(link) <= kMaxUrl;
}

std::string Header(const char* type, const char* schemaType, const std::string& about) {
  return "# winget " + std::string(type) + " manifest for " + about + ", written by scripts/package.\n" +
         "# yaml-language-server: $schema=https://aka.ms/winget-manifest." + schemaType + "." + kManifestVersion +
         ".schema.json\n";
}

std::string Identity(const TProduct& p) {
  return "PackageIdentifier: " + Yaml(PackageIdentifier(p)) + "\n" +
         "PackageVersion: " + Yaml(p.AppVersion.ToString()) + "\n";
}

std::string Ending(const char* type) {
  return "ManifestType: " + std::string(type) + "\nManifestVersion: " + kManifestVersion + "\n";
}

std::string VersionManifest(const TProduct& p) {
  return Header("version", "version", tvr::Utf16ToUtf8(p.CompleteName)) + Identity(p) +
         "DefaultLocale: " + kManifestLocale + "\n" + Ending("version");
}

std::string DefaultLocaleManifest(const TProduct& p) {
  std::ostringstream out;
  out << Header("default locale", "defaultlocale", tvr::Utf16ToUtf8(p.CompleteName)) << Identity(p)
      << "PackageLocale: " << kManifestLocale << "\n"
      << "Publisher: " << Yaml(p.PublisherName) << "\n";
  if (WingetUrl(p.SupportLink)) out << "PublisherSupportUrl: " << Yaml(p.SupportLink) << "\n";
  out << "PackageName: " << Yaml(p.CompleteName) << "\n";
  if (WingetUrl(p.HelpLink)) out << "PackageUrl: " << Yaml(p.HelpLink) << "\n";
  out << "License: " << Yaml(p.License) << "\n"
      << "ShortDescription: " << Yaml(ShortDescription(p)) << "\n"
      << Ending("defaultLocale");
  return out.str();
}

std::string InstallerManifest(const TProduct& p, const std::string& installerFile, const std::string& sha256) {
  std::string hash = sha256;
  std::transform(hash.begin(), hash.end(), hash.begin(), [](unsigned char c) { return std::toupper(c); });
  const std::string version = tvr::Utf16ToUtf8(p.AppVersion.ToString());
  std::ostringstream out;
  out << Header("installer", "installer", installerFile)
      << "# Replace InstallerUrl with the address where the installer is published.\n"
      << Identity(p)
      << "InstallerType: exe\n"
      << "InstallModes:\n  - interactive\n  - silent\n  - silentWithProgress\n";
  out << "UpgradeBehavior: install\n"
      << "ExpectedReturnCodes:\n";
  for (const auto& r : kExpectedReturnCodes) {
    out << "  - InstallerReturnCode: " << r.code << "\n    ReturnResponse: " << r.response << "\n";
  }
  out << "AppsAndFeaturesEntries:\n"
      << "  - DisplayName: " << Yaml(p.CompleteName) << "\n"
      << "    Publisher: " << Yaml(p.PublisherName) << "\n"
      << "    DisplayVersion: " << Yaml(version) << "\n"
      << "    ProductCode: " << Yaml(p.ProgramName) << "\n"
      << "Installers:\n";
  for (const auto& scope : kScopes) {
    out << "  - Architecture: x64\n"
        << "    Scope: " << scope.name << "\n"
        << "    InstallerUrl: " << Yaml(InstallerUrl(installerFile)) << "\n"
        << "    InstallerSha256: " << hash << "\n"
        << "    InstallerSwitches:\n"
        << "      Silent: " << Yaml(std::string(kSilent)) << "\n"
        << "      SilentWithProgress: " << Yaml(std::string(kSilentWithProgress)) << "\n"
        << "      InstallLocation: " << Yaml(std::string(kInstallLocation)) << "\n"
        << "      Log: " << Yaml(std::string(kLog)) << "\n"
        << "      Custom: " << Yaml(std::string(scope.switches)) << "\n";
    if (scope.elevation) out << "    ElevationRequirement: " << scope.elevation << "\n";
  }
  out << Ending("installer");
  return out.str();
}

// subject: how the fault line names the text (the text itself, quoted, when empty).
void CheckLength(std::vector<std::pair<std::string, std::string>>& faults, const TextLimit& limit,
                 std::u16string_view text, std::string subject = {}) {
  const size_t n = Characters(text);
  if (n >= limit.min && n <= limit.max) return;
  if (subject.empty()) subject = "\"" + tvr::Utf16ToUtf8(text) + "\"";
  faults.emplace_back(limit.productKey, subject + " has " + std::to_string(n) + " characters; winget's " +
                                            limit.manifestKey + " takes " + std::to_string(limit.min) + " to " +
                                            std::to_string(limit.max));
}

}  // namespace

std::string PackageIdentifier(const TProduct& p) {
  return IdentifierPart(p.PublisherName, "Publisher") + "." + IdentifierPart(p.ProgramName, "Program");
}

std::vector<std::string> ManifestFileNames(const TProduct& p) {
  const std::string id = PackageIdentifier(p);
  return {id + ".yaml", id + ".locale." + kManifestLocale + ".yaml", id + ".installer.yaml"};
}

std::vector<std::pair<std::string, std::string>> Manifests(const TProduct& p, const std::string& installerFile,
                                                           const std::string& sha256) {
  const std::vector<std::string> names = ManifestFileNames(p);
  return {{names[0], VersionManifest(p)},
          {names[1], DefaultLocaleManifest(p)},
          {names[2], InstallerManifest(p, installerFile, sha256)}};
}

std::string InstallerUrl(const std::string& installerFile) {
  std::string url = kInstallerBase;
  for (const unsigned char c : installerFile) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    }
  }
  return url;
}

std::vector<std::pair<std::string, std::string>> ManifestFaults(const TProduct& p) {
  std::vector<std::pair<std::string, std::string>> faults;
  // Empty values are the product file's own faults, reported as such.
  if (!p.PublisherName.empty()) CheckLength(faults, kPublisher, p.PublisherName);
  if (!p.CompleteName.empty()) CheckLength(faults, kPackageName, p.CompleteName);
  if (!p.License.empty()) CheckLength(faults, kLicense, p.License);
  if (!p.ProgramDescription.empty()) {
    CheckLength(faults, kShortDescription, p.ProgramDescription);
  } else if (!p.CompleteName.empty()) {
    CheckLength(faults, kShortDescription, p.CompleteName,
                "is empty, and the CompleteName \"" + tvr::Utf16ToUtf8(p.CompleteName) + "\" that stands in");
  }
  if (!p.ProgramName.empty()) CheckLength(faults, kProductCode, p.ProgramName);
  return faults;
}

}  // namespace tavs::product
