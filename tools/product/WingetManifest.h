#pragma once
// The package manager's view of an installer: the three manifests of winget's multi-file form
// (version, default locale, installer) of one ManifestVersion, with the installer's address left
// for the publisher to fill in. The schemas they are checked against are in
// tests/package/winget-schemas.

#include <string>
#include <utility>
#include <vector>

#include "ProductFile.h"

namespace tavs::product {

inline constexpr const char* kManifestVersion = "1.12.0";
inline constexpr const char* kManifestLocale = "en-US";

// "Publisher.Program", each part without the characters the identifier may not hold.
std::string PackageIdentifier(const TProduct& product);

// The file names of the three manifests, in the order Manifests gives them:
// "<id>.yaml", "<id>.locale.en-US.yaml", "<id>.installer.yaml".
std::vector<std::string> ManifestFileNames(const TProduct& product);

// The three manifests as YAML, each with its file name. installerFile: the installer's file name;
// sha256: its hash in hex.
std::vector<std::pair<std::string, std::string>> Manifests(const TProduct& product, const std::string& installerFile,
                                                           const std::string& sha256);

// Where the manifest says the installer is: the file name percent-encoded (a space is "%20").
std::string InstallerUrl(const std::string& installerFile);

// The product's values that winget would not take as they are (too short or too long for the
// manifest key they fill), each as the product file's key and what is wrong with it.
std::vector<std::pair<std::string, std::string>> ManifestFaults(const TProduct& product);

}  // namespace tavs::product
