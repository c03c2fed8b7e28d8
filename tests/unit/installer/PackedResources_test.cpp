// The resources the installer carries as one block payload: found by resource name whatever the
// letter case, empty ones kept apart from missing ones, and a damaged payload refused whole.
#include <gtest/gtest.h>

#include <functional>

#include "installer/logic/PackedResources.h"
#include "pack/PackError.h"
#include "unit/pack_fixtures.h"

using installer::TPackedResources;
using packtest::Bytes;

namespace {

class PackedResources : public ::testing::Test {
 protected:
  Bytes translations_ = packtest::Content(130000, 3);
  Bytes font_ = packtest::Content(9000, 4);
  Bytes payload_ = packtest::Pack(
      packtest::Tree({{u"LOCALIZATIONS", translations_}, {u"font_segoe", font_}, {u"empty", {}}}), tvr::pack::PackSettings{});
};

TEST_F(PackedResources, FindsEachByItsResourceName) {
  ASSERT_LT(payload_.size(), (translations_.size() + font_.size()) / 2) << "carried compressed";
  const TPackedResources resources(payload_);
  struct Case {
    const char16_t* name;
    const Bytes* expected;  // nullptr: not there
  };
  const Bytes none;
  for (const Case& c : {Case{u"LOCALIZATIONS", &translations_}, Case{u"Localizations", &translations_},
                        Case{u"font_segoe", &font_}, Case{u"FONT_SEGOE", &font_}, Case{u"empty", &none},
                        Case{u"font_segoe.ttf", nullptr}, Case{u"font", nullptr}, Case{u"", nullptr}}) {
    SCOPED_TRACE(tvr::Utf16ToUtf8(c.name));
    const std::vector<uint8_t>* found = resources.Find(c.name);
    if (!c.expected) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(*found == *c.expected);
  }
}

TEST_F(PackedResources, DamagedPayloadIsRefused) {
  const std::function<Bytes(Bytes)> damages[] = {
      [](Bytes p) {
        for (size_t i = 0; i < 8; ++i) p[p.size() - 200 + i] ^= 0xFF;
        return p;
      },
      [](const Bytes& p) { return packtest::RewriteTable(p, [](tvr::pack::PackTable& t) { t.files[1].sha256[0] ^= 1; }); },
      [](const Bytes& p) { return Bytes(p.begin(), p.begin() + std::ptrdiff_t(p.size() - 10)); },
      [this](const Bytes&) { return font_; },
  };
  for (size_t i = 0; i < std::size(damages); ++i) {
    SCOPED_TRACE(i);
    EXPECT_THROW(TPackedResources{damages[i](payload_)}, tvr::pack::PackError);
  }
}

}  // namespace
