// Hostile names in a block payload's table: refused when it is opened, before anything is written.
#include <gtest/gtest.h>

#include "unit/pack_fixtures.h"

namespace {

using namespace packtest;
using namespace tvr::pack;

struct NamesCase {
  const char* name;
  std::vector<std::u16string> files;    // replaces the names of the payload's three files
  std::vector<std::u16string> folders;  // its empty folders
  PackErrorKind kind;
};

const NamesCase kCases[] = {
    {"parent", {u"../evil.txt", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"parent_inside", {u"a/../../evil.txt", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"absolute", {u"/etc.txt", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"drive", {u"C:/x.txt", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"stream", {u"a.txt:hidden", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"backslash", {u"a\\b.txt", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"empty_segment", {u"a//b.txt", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"empty", {u"", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"device", {u"sub/con.txt", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"trailing_dot", {u"a.", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"trailing_space", {u"dir /a", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"control", {u"a\x01.txt", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"file_as_folder_entry", {u"a/", u"b", u"c"}, {}, PackErrorKind::UnsafeName},
    {"unsafe_folder", {u"a", u"b", u"c"}, {u"x/../.."}, PackErrorKind::UnsafeName},
    {"same_name_other_case", {u"Read.me", u"READ.ME", u"c"}, {}, PackErrorKind::DuplicateName},
    {"file_where_folder_goes", {u"d", u"d/e", u"c"}, {}, PackErrorKind::DuplicateName},
    {"folder_that_is_not_empty", {u"f/x", u"b", u"c"}, {u"F"}, PackErrorKind::DuplicateName},
    {"folder_twice", {u"a", u"b", u"c"}, {u"e", u"e"}, PackErrorKind::DuplicateName},
    {"folder_where_file_is", {u"a", u"b", u"c"}, {u"b"}, PackErrorKind::DuplicateName},
};

class PackNames : public testing::TestWithParam<NamesCase> {};

TEST_P(PackNames, RefusedWhenOpened) {
  const NamesCase& c = GetParam();
  const Bytes payload = Pack(Tree({{u"one", Content(10, 1)}, {u"two", Content(20, 2)}, {u"three", Content(30, 3)}}),
                             PackSettings{});
  const Bytes hostile = RewriteTable(payload, [&](PackTable& t) {
    for (size_t i = 0; i < t.files.size(); ++i) t.files[i].name = c.files[i];
    for (const auto& folder : c.folders) t.folders.push_back(FolderInfo{folder, 0, 0});
  });
  try {
    Open(hostile);
    ADD_FAILURE() << "opened";
  } catch (const PackError& e) {
    EXPECT_STREQ(KindName(e.Kind()), KindName(c.kind));
    EXPECT_FALSE(e.Name().empty() && c.kind == PackErrorKind::DuplicateName);
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, PackNames, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The target file system's own case folding is used when given.
TEST(PackNames, FoldCaseOfTheTargetDecides) {
  const Bytes payload = Pack(Tree({{u"\u00C4.txt", Content(10, 1)}, {u"\u00E4.txt", Content(10, 2)}}), PackSettings{});
  EXPECT_NO_THROW(Open(payload));
  const auto fold = [](std::u16string_view s) {
    std::u16string out(s);
    for (auto& ch : out) ch = ch == u'\u00C4' ? u'\u00E4' : tvr::LowerAscii(ch);
    return out;
  };
  EXPECT_THROW(PackArchive::Open(std::make_unique<tvr::zip::MemorySource>(payload), fold), PackError);
}

}  // namespace
