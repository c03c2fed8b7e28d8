#pragma once
// The package manager's view of an installer: winget's "installer" manifest (schema 1.6.0) for a
// product's installer, with the installer's address left for the publisher to fill in.

#include <string>

#include "ProductFile.h"

namespace tavs::product {

// "Publisher.Program", each part without the characters the identifier may not hold.
std::string PackageIdentifier(const TProduct& product);

// The manifest as YAML. installerFile: the installer's file name; sha256: its hash in hex.
std::string InstallerManifest(const TProduct& product, const std::string& installerFile, const std::string& sha256);

}  // namespace tavs::product
