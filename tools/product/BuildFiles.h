#pragma once
// What a build needs from a product, written into one folder:
//   InstallerConfig.cpp  the configuration values (definitions of setup/logic/InstallerConfig.h)
//   product.rc.h         the same names, version and publisher for resource scripts
//   resources.rc         the product's raw-data resources besides the payload and the logo
//   licence.utf16        the licence as the wizard reads it (empty when there is none)
//   logo.png             the logo
//   icon.ico             the programs' icon: the product's Icon, or the tool's own without one
//   complete-name.txt    CompleteName, from which with the logo the build draws the windows' title
//                        strips and side pictures (resources/art/make_art.py --column)
//   product.d            every input of these, for the build's dependency tracking
// and, by a command of its own so that the programs build while it compresses:
//   payload.bin          the payload folder (and added files) as the installer carries it: the
//                        block form, or a ZIP archive with "Compression": "zip"
//   payload.list         what payload.bin was made of (unchanged: it is kept)
//   payload.d            every input of payload.bin

#include <filesystem>
#include <string>

#include "ProductFile.h"

namespace tavs::product {

// The C++ definitions of the configuration values.
std::string ConfigSource(const TProduct& product);

// The defines a resource script (version information) reads: names, publisher, version.
std::string ResourceHeader(const TProduct& product);

// The licence as the programs carry it: UTF-16LE with a byte-order mark and CR LF line breaks.
std::string LicenceUtf16(const std::string& utf8);

// Writes every file above but the payload's into folder; raises std::runtime_error when one cannot
// be written. configOnly: only the configuration and product.rc.h (a build that compiles but
// carries nothing, or a program of the payload that names the product in its version resource).
// defaultIcon: the icon of a product without one (not needed with configOnly).
void WriteBuildFiles(const TProduct& product, const std::filesystem::path& folder, bool configOnly,
                     const std::filesystem::path& defaultIcon = {});

// Writes payload.bin (unless payload.list shows it up to date), payload.list and payload.d into
// folder. forSigning: the installer will be signed, so its payload must stay below
// kSignedPayloadLimit. Nothing half-written is left when it fails.
void WritePayloadFiles(const TProduct& product, const std::filesystem::path& folder, bool forSigning = false);

}  // namespace tavs::product
