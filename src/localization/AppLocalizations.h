#pragma once
// Language managers: load pages from a reader on first use, cache them, answer lookups by key and
// page, and resolve "[[page@key]]" references.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "localization/LanguageReader.h"
#include "localization/Languages.h"
#include "localization/PageFile.h"

namespace tvr::languages {

class TLanguageManagerClass {
 public:
  virtual ~TLanguageManagerClass() = default;

  // The manager owns the reader from now on; a reader set earlier is destroyed.
  virtual void SetReader(std::unique_ptr<TLanguageManagerReader> reader) = 0;
  virtual TLanguageManagerReader* GetReader() const = 0;
  virtual TLanguageISO639 GetLanguage() const = 0;
  // The text, or empty text when the key is missing.
  virtual std::u16string StringN(std::u16string_view key, std::u16string_view page) = 0;
  // The text, or the reference "[[page@key]]" when the key is missing.
  virtual std::u16string Str(std::u16string_view key, std::u16string_view page) = 0;

  std::u16string S(std::u16string_view key, std::u16string_view page) { return Str(key, page); }
  std::u16string SN(std::u16string_view key, std::u16string_view page) { return StringN(key, page); }

  // When the whole text is one reference "[[page@key]]", replaces it by S(key, page) and returns true.
  bool ParseStrInplace(std::u16string& text);
  std::u16string ParseStr(std::u16string_view text);
  // Replaces every reference inside the text.
  std::u16string ParseStrAll(std::u16string_view text);
};

class TLanguageManager : public TLanguageManagerClass {
 public:
  explicit TLanguageManager(TLanguageISO639 language) : FLanguage(language) {}

  void SetReader(std::unique_ptr<TLanguageManagerReader> reader) override;
  TLanguageManagerReader* GetReader() const override { return FReader; }
  TLanguageISO639 GetLanguage() const override { return FLanguage; }
  std::u16string StringN(std::u16string_view key, std::u16string_view page) override;
  std::u16string Str(std::u16string_view key, std::u16string_view page) override;

  // Raises "There is no language reader assigned." when a page must be loaded without a reader, and
  // the reader's or the page file's error when loading fails (the page is then not cached).
  bool TryStringN(std::u16string_view key, std::u16string_view page, std::u16string& out);

  // Pages loaded so far, in load order.
  const std::vector<TListID<TPage>>& CachedPages() const { return FFile; }

 private:
  friend class TLanguageManagerWithFallback;
  // A reader that another object owns (the fallback manager shares one reader between two managers).
  void AttachSharedReader(TLanguageManagerReader* reader);
  const TPage& FindOrLoadPage(std::u16string_view page);

  TLanguageISO639 FLanguage;
  TLanguageManagerReader* FReader = nullptr;
  std::unique_ptr<TLanguageManagerReader> FOwnedReader;
  std::vector<TListID<TPage>> FFile;
};

class TLanguageManagerWithFallback : public TLanguageManagerClass {
 public:
  TLanguageManagerWithFallback(TLanguageISO639 language, TLanguageISO639 fallback);
  ~TLanguageManagerWithFallback() override;

  void SetReader(std::unique_ptr<TLanguageManagerReader> reader) override;
  TLanguageManagerReader* GetReader() const override { return FReader.get(); }
  TLanguageISO639 GetLanguage() const override { return FPrimary->GetLanguage(); }
  TLanguageISO639 GetFallbackLanguage() const { return FFallback->GetLanguage(); }
  std::u16string StringN(std::u16string_view key, std::u16string_view page) override;
  std::u16string Str(std::u16string_view key, std::u16string_view page) override;

  const TLanguageManager& Primary() const { return *FPrimary; }
  const TLanguageManager& Fallback() const { return *FFallback; }

 private:
  std::unique_ptr<TLanguageManager> FPrimary;
  std::unique_ptr<TLanguageManager> FFallback;
  std::unique_ptr<TLanguageManagerReader> FReader;
};

// "[[page@key]]"
std::u16string MakeReference(std::u16string_view page, std::u16string_view key);

}  // namespace tvr::languages
