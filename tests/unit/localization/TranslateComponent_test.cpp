// TranslateComponent over a small component tree of its own.

#include <gtest/gtest.h>

#include <map>

#include "localization/TranslateComponent.h"
#include "unit/loc_fixtures.h"

namespace {

using namespace loc_test;

// A component with named text properties; read-only ones have no setter. Records the order in which
// its properties were written.
class Component : public ITranslatableComponent {
 public:
  explicit Component(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}

  void Set(const std::u16string& property, std::u16string value, bool writable = true) {
    values_[property] = std::move(value);
    if (!writable) readOnly_.push_back(property);
  }
  std::u16string Get(const std::u16string& property) const { return values_.at(property); }

  std::vector<TTextProperty> TextProperties() override {
    std::vector<TTextProperty> properties;
    // Listed in reverse order on purpose: translation must sort them by name.
    for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
      const std::u16string name = it->first;
      TTextProperty property{name, [this, name] { return values_.at(name); }, {}};
      if (std::find(readOnly_.begin(), readOnly_.end(), name) == readOnly_.end()) {
        property.Set = [this, name](const std::u16string& value) {
          values_[name] = value;
          log_->push_back(name_ + "." + tvr::Utf16ToUtf8(name));
        };
      }
      properties.push_back(std::move(property));
    }
    return properties;
  }
  std::vector<ITranslatableComponent*> OwnedComponents() override { return owned; }
  std::vector<ITranslatableComponent*> ChildControls() override { return children; }

  std::vector<ITranslatableComponent*> owned;
  std::vector<ITranslatableComponent*> children;

 private:
  std::vector<std::string>* log_;
  std::string name_;
  std::map<std::u16string, std::u16string> values_;
  std::vector<std::u16string> readOnly_;
};

struct Tree {
  std::vector<std::string> log;
  Component form{&log, "form"}, page{&log, "page"}, button{&log, "button"}, label{&log, "label"};
  TLanguageManagerWithFallback manager{ISO_de, ISO_en};

  Tree() {
    auto counters = std::make_shared<FakeReader::Counters>();
    auto reader = std::make_unique<FakeReader>(counters);
    reader->Put(ISO_de, u"mainui", PageBytes({{u"caption", u"Installation von %s"}, {u"btn_next", u"Weiter"},
                                              {u"hint", u"Hinweis"}, {u"title", u"Willkommen"}}));
    reader->Put(ISO_en, u"mainui", PageBytes({{u"only_en", u"English"}}));
    manager.SetReader(std::move(reader));
    form.Set(u"Caption", u"[[mainui@caption]]");
    form.Set(u"Hint", u"plain text");
    page.Set(u"Text", u"[[mainui@title]]");
    button.Set(u"Text", u"[[mainui@btn_next]]");
    button.Set(u"Hint", u"[[mainui@hint]]");
    button.Set(u"Name", u"[[mainui@btn_next]]", /*writable=*/false);
    label.Set(u"Text", u"see [[mainui@only_en]]");  // not a whole reference
    // The form owns every component; the page is its child control and holds the button.
    form.owned = {&page, &button, &label};
    form.children = {&page};
    page.children = {&button};
  }
};

TEST(TranslateComponent, ReplacesWholeReferencesInWritableProperties) {
  Tree t;
  TranslateComponent(&t.form, t.manager, TranslateRecursive);
  EXPECT_EQ(t.form.Get(u"Caption"), u"Installation von %s");
  EXPECT_EQ(t.form.Get(u"Hint"), u"plain text");
  EXPECT_EQ(t.page.Get(u"Text"), u"Willkommen");
  EXPECT_EQ(t.button.Get(u"Text"), u"Weiter");
  EXPECT_EQ(t.button.Get(u"Hint"), u"Hinweis");
  EXPECT_EQ(t.button.Get(u"Name"), u"[[mainui@btn_next]]");  // read-only
  EXPECT_EQ(t.label.Get(u"Text"), u"see [[mainui@only_en]]");
  // Properties sorted by name; owned components first, then child controls; each written once
  // because a second visit finds no reference left.
  EXPECT_EQ(t.log, (std::vector<std::string>{"form.Caption", "page.Text", "button.Hint", "button.Text"}));
}

TEST(TranslateComponent, WithoutRecursionOnlyTheComponentItself) {
  Tree t;
  TranslateComponent(&t.form, t.manager, 0);
  EXPECT_EQ(t.form.Get(u"Caption"), u"Installation von %s");
  EXPECT_EQ(t.page.Get(u"Text"), u"[[mainui@title]]");
  EXPECT_EQ(t.log, (std::vector<std::string>{"form.Caption"}));
}

TEST(TranslateComponent, ChildReachedOnlyAsChildControlIsTranslated) {
  Tree t;
  t.form.owned.clear();  // the button is reached through page's children only
  TranslateComponent(&t.form, t.manager, TranslateRecursive);
  EXPECT_EQ(t.button.Get(u"Text"), u"Weiter");
  EXPECT_EQ(t.label.Get(u"Text"), u"see [[mainui@only_en]]");
  TranslateComponent(nullptr, t.manager, TranslateRecursive);  // nothing happens
}

TEST(TranslateComponent, MissingKeyBecomesVisibleReference) {
  Tree t;
  t.form.Set(u"Caption", u"[[mainui@nokey]]");
  t.page.Set(u"Text", u"[[mainui@only_en]]");
  TranslateComponent(&t.form, t.manager, TranslateRecursive);
  EXPECT_EQ(t.form.Get(u"Caption"), u"[[mainui@nokey]]");
  EXPECT_EQ(t.page.Get(u"Text"), u"English");
}

}  // namespace
