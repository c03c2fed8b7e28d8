#pragma once
// Builds a program's translation package from its sources: "<code>.locbin" (empty) declares each
// language, "<code>/<page>.locbin" holds each page; "/" separators, UTF-8 names.
//
// Sources: <folder>/<code>/<page>.txt for every language, English ("en") among them.

#include <filesystem>
#include <string>

#include "localization/TranslationSource.h"

namespace tvr::languages {

// Reads every language folder and page file; raises on an unknown language code or a bad file.
TTranslationSet LoadTranslationSources(const std::filesystem::path& folder);

// Writes the package ZIP, languages and pages in ordinal order of their names.
void WriteTranslationPackage(const TTranslationSet& set, const std::string& zipPath);

// Load, check against English, write; returns what was written. Raises with every problem found,
// one per line, and writes nothing when the sources are inconsistent.
TTranslationSet BuildTranslationPackage(const std::filesystem::path& folder, const std::string& zipPath);

}  // namespace tvr::languages
