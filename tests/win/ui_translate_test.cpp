#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "localization/TranslateComponent.h"
#include "ui/Button.h"
#include "ui/Forms.h"
#include "ui/Layouts.h"
#include "ui/TextBox.h"

using namespace vexa;
using namespace tvr::languages;

namespace {

// Texts by "page@key"; nothing else of a manager is needed here.
class MapManager : public TLanguageManagerClass {
 public:
  std::map<std::u16string, std::u16string> texts;
  void SetReader(std::unique_ptr<TLanguageManagerReader>) override {}
  TLanguageManagerReader* GetReader() const override { return nullptr; }
  TLanguageISO639 GetLanguage() const override { return ISO_de; }
  std::u16string StringN(std::u16string_view key, std::u16string_view page) override {
    auto it = texts.find(std::u16string(page) + u"@" + std::u16string(key));
    return it == texts.end() ? u"" : it->second;
  }
  std::u16string Str(std::u16string_view key, std::u16string_view page) override {
    auto it = texts.find(std::u16string(page) + u"@" + std::u16string(key));
    return it == texts.end() ? u"[[" + std::u16string(page) + u"@" + std::u16string(key) + u"]]" : it->second;
  }
};

TEST(UiTranslate, FormsAndNestedControlsAreTranslatedThroughTheirTextProperties) {
  MapManager manager;
  manager.texts = {{u"mainui@caption", u"%s Installationsprogramm"},
                   {u"mainui@btn_next", u"Weiter"},
                   {u"mainui@hint_about_package", u"Über dieses Paket"},
                   {u"mainui@welcome_title", u"Willkommen"},
                   {u"mainui@copied", u"Kopiert"}};
  FXFormCreateArgs args;
  FXForm form(args);
  form.SetCaption(u"[[mainui@caption]]");
  auto* page = new FXLayout(&form);
  auto* heading = new FXTextBox(page, u"[[mainui@welcome_title]]");
  auto* next = new FXButton(&form, u"[[mainui@btn_next]]");
  next->Hint = u"[[mainui@hint_about_package]]";
  next->StateText = u"[[mainui@copied]]";
  auto* plain = new FXButton(&form, u"Not a reference [[mainui@btn_next]]");

  TranslateComponent(&form, manager, TranslateRecursive);

  EXPECT_EQ(form.Caption(), u"%s Installationsprogramm");
  EXPECT_EQ(heading->Text(), u"Willkommen");
  EXPECT_EQ(next->Text(), u"Weiter");
  EXPECT_EQ(next->Hint, u"Über dieses Paket");
  EXPECT_EQ(next->StateText, u"Kopiert");
  EXPECT_EQ(plain->Text(), u"Not a reference [[mainui@btn_next]]");
}

}  // namespace
