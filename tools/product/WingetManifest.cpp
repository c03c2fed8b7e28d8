#include "WingetManifest.h"

#include <algorithm>
#include <cctype>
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
};

std::string Yaml(std::u16string_view text) { return nlohmann::json(tvr::Utf16ToUtf8(text)).dump(); }
std::string Yaml(const std::string& text) { return nlohmann::json(text).dump(); }

// A part of a package identifier: no white space, no '.', none of \ / : * ? " < > |, at most 32.
std::string IdentifierPart(std::u16string_view text, const char* fallback) {
  std::u16string part;
  for (char16_t c : text) {
    if (c <= 0x20 || std::u16string_view(u".\\/:*?\"<>|").find(c) != std::u16string_view::npos) continue;
    if (part.size() < 32) part += c;
  }
  return part.empty() ? fallback : tvr::Utf16ToUtf8(part);
}

}  // namespace

std::string PackageIdentifier(const TProduct& p) {
  return IdentifierPart(p.PublisherName, "Publisher") + "." + IdentifierPart(p.ProgramName, "Program");
}

std::string InstallerManifest(const TProduct& p, const std::string& installerFile, const std::string& sha256) {
  std::string hash = sha256;
  std::transform(hash.begin(), hash.end(), hash.begin(), [](unsigned char c) { return std::toupper(c); });
  const std::string version = tvr::Utf16ToUtf8(p.AppVersion.ToString());
  std::ostringstream out;
  out << "# winget installer manifest for " << installerFile << ", written by scripts/package.\n"
      << "# Replace InstallerUrl with the address where the installer is published.\n"
      << "# yaml-language-server: $schema=https://aka.ms/winget-manifest.installer.1.6.0.schema.json\n"
      << "PackageIdentifier: " << Yaml(PackageIdentifier(p)) << "\n"
      << "PackageVersion: " << Yaml(version) << "\n"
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
        << "    InstallerUrl: " << Yaml("https://example.invalid/" + installerFile) << "\n"
        << "    InstallerSha256: " << hash << "\n"
        << "    InstallerSwitches:\n"
        << "      Silent: " << Yaml(std::string(kSilent)) << "\n"
        << "      SilentWithProgress: " << Yaml(std::string(kSilentWithProgress)) << "\n"
        << "      InstallLocation: " << Yaml(std::string(kInstallLocation)) << "\n"
        << "      Log: " << Yaml(std::string(kLog)) << "\n"
        << "      Custom: " << Yaml(std::string(scope.switches)) << "\n";
    if (scope.elevation) out << "    ElevationRequirement: " << scope.elevation << "\n";
  }
  out << "ManifestType: installer\n"
      << "ManifestVersion: 1.6.0\n";
  return out.str();
}

}  // namespace tavs::product
