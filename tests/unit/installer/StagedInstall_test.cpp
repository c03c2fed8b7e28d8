// The staged install's decisions: the names beside the install folder, what an interrupted run
// left and what puts it right, the switch with every way it can fail, and the space it needs.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "installer/logic/StagedInstall.h"
#include "system/Text.h"

using namespace installer;
using namespace setup;

namespace {

std::string U8(const std::u16string& s) { return tvr::Utf16ToUtf8(s); }

TEST(StagedNames, SitBesideTheInstallFolderAndAreKnownAgain) {
  EXPECT_EQ(StagingFolderFor(u"C:\\Apps\\Pelinor Desktop\\", u"k3j9x2qa7m"), u"C:\\Apps\\Pelinor Desktop.new-k3j9x2qa7m");
  EXPECT_EQ(AsideFolderFor(u"C:\\Apps\\Pelinor Desktop", u"k3j9x2qa7m"), u"C:\\Apps\\Pelinor Desktop.old-k3j9x2qa7m");

  const auto staging = ParseLeftoverName(u"pelinor desktop.new-k3j9x2qa7m", u"Pelinor Desktop");
  ASSERT_TRUE(staging);
  EXPECT_EQ(staging->kind, TLeftoverKind::Staging);
  EXPECT_EQ(staging->token, u"k3j9x2qa7m");
  const auto aside = ParseLeftoverName(u"Pelinor Desktop.old-0123456789", u"Pelinor Desktop");
  ASSERT_TRUE(aside);
  EXPECT_EQ(aside->kind, TLeftoverKind::Aside);

  for (const char16_t* other : {u"Pelinor Desktop", u"Pelinor Desktop.new-k3j9x2qa7", u"Pelinor Desktop.new-k3j9x2qa7mm",
                                u"Pelinor Desktop.new-K3J9X2QA7M", u"Pelinor Desktop.bak-k3j9x2qa7m",
                                u"Pelinor Desktop 2.new-k3j9x2qa7m", u"Other.new-k3j9x2qa7m", u"Pelinor Desktop.new-k3j9x2q.7m"}) {
    EXPECT_FALSE(ParseLeftoverName(other, u"Pelinor Desktop")) << U8(other);
  }
}

// Which folders exist after a run ended anywhere, and what the next run does about them.
struct RecoveryCase {
  const char* name;
  TFolderHolds install;
  std::vector<TLeftover> leftovers;
  std::vector<std::string> expected;  // "<action> <path>"
};

constexpr auto Ours = TFolderHolds::OurInstallation;
constexpr auto Empty = TFolderHolds::NoEntries;
constexpr auto Other = TFolderHolds::SomethingElse;
constexpr auto Gone = TFolderHolds::Nothing;

TLeftover Staged(const char16_t* path, TFolderHolds holds, bool alive = false) {
  return {path, TLeftoverKind::Staging, alive, holds, 0};
}
TLeftover Aside(const char16_t* path, TFolderHolds holds, uint64_t stamp = 0, bool alive = false) {
  return {path, TLeftoverKind::Aside, alive, holds, stamp};
}

std::vector<std::string> Describe(const std::vector<TRecoveryStep>& steps) {
  std::vector<std::string> out;
  for (const TRecoveryStep& s : steps) {
    switch (s.action) {
      case TRecoveryAction::RemoveEmptyInstallFolder: out.push_back("remove-empty-install"); break;
      case TRecoveryAction::RenameBack: out.push_back("rename-back " + U8(s.path)); break;
      case TRecoveryAction::Remove: out.push_back("remove " + U8(s.path)); break;
      case TRecoveryAction::Keep: out.push_back("keep " + U8(s.path)); break;
    }
  }
  return out;
}

class Recovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(Recovery, RestoresAConsistentState) {
  EXPECT_EQ(Describe(PlanRecovery(GetParam().install, GetParam().leftovers)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Recovery,
    ::testing::Values(
        RecoveryCase{"NothingLeft", Ours, {}, {}},
        // Killed while extracting: the previous installation was never touched.
        RecoveryCase{"StagingOfADeadRun", Ours, {Staged(u"S", Ours)}, {"remove S"}},
        RecoveryCase{"EmptyStagingOfADeadRun", Gone, {Staged(u"S", Empty)}, {"remove S"}},
        // Killed between the two renames: the previous installation goes back.
        RecoveryCase{"InstallFolderMissing", Gone, {Aside(u"A", Ours), Staged(u"S", Ours)}, {"rename-back A", "remove S"}},
        RecoveryCase{"EmptyInstallFolderGivesWay", Empty, {Aside(u"A", Ours)}, {"remove-empty-install", "rename-back A"}},
        RecoveryCase{"NewestPreviousWins", Gone, {Aside(u"A1", Ours, 5), Aside(u"A2", Ours, 9), Aside(u"A3", Ours, 7)},
                     {"rename-back A2", "remove A1", "remove A3"}},
        // Killed after the switch: the new installation is complete, the old copy is only left over.
        RecoveryCase{"SwitchedButOldCopyLeft", Ours, {Aside(u"A", Ours)}, {"remove A"}},
        // Another run that still works keeps its folders; so does what is not ours.
        RecoveryCase{"LiveRunsKeepTheirFolders", Gone, {Staged(u"S", Ours, true), Aside(u"A", Ours, 1, true)},
                     {"keep S", "keep A"}},
        RecoveryCase{"NotOurs", Ours, {Staged(u"S", Other), Aside(u"A", Other)}, {"keep S", "keep A"}},
        RecoveryCase{"NotOursIsNeverPutBack", Gone, {Aside(u"A", Other)}, {"keep A"}},
        RecoveryCase{"EmptyAsideIsNeverPutBack", Gone, {Aside(u"A", Empty)}, {"remove A"}},
        // The install folder now holds something else: the only working copy of ours stays.
        RecoveryCase{"InstallFolderTakenOver", Other, {Aside(u"A", Ours), Staged(u"S", Ours)}, {"keep A", "remove S"}},
        RecoveryCase{"VanishedMeanwhile", Ours, {Staged(u"S", Gone)}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The file system of one switch: folders with what they hold, renames and removals that fail.
class FakeSwitch final : public TSwitchOps {
 public:
  std::map<std::u16string, TFolderHolds> folders;
  std::set<std::u16string> failRename;  // "from>to"
  std::u16string refused;               // WhyRefused's answer for every folder
  std::u16string inUse;                 // FileInUse's answer
  std::u16string removeLeaves;          // Remove's answer
  int inUseAsked = 0;                   // FileInUse walks made
  std::vector<std::string> calls, lines;

  TFolderVerdict Check(const std::u16string& folder) override {
    const auto at = folders.find(folder);
    if (at == folders.end()) return {TFolderHolds::Nothing, {}};
    return {at->second, at->second == TFolderHolds::SomethingElse ? u"it holds another product (x)" : u""};
  }
  std::u16string WhyRefused(const std::u16string&) override { return refused; }
  std::u16string FileInUse(const std::u16string&) override {
    ++inUseAsked;
    return inUse;
  }
  bool Rename(const std::u16string& from, const std::u16string& to, std::u16string& why) override {
    calls.push_back("rename " + U8(from) + ">" + U8(to));
    if (failRename.count(from + u">" + to)) {
      why = u"Access is denied.";
      return false;
    }
    folders[to] = folders[from];
    folders.erase(from);
    return true;
  }
  std::u16string Remove(const std::u16string& folder) override {
    calls.push_back("remove " + U8(folder));
    if (removeLeaves.empty()) folders.erase(folder);
    return removeLeaves;
  }
  void Log(const std::u16string& line) override { lines.push_back(U8(line)); }
};

const std::u16string kI = u"C:\\Apps\\P", kS = u"C:\\Apps\\P.new-aaaaaaaaaa", kA = u"C:\\Apps\\P.old-aaaaaaaaaa";

struct SwitchCase {
  const char* name;
  std::map<std::u16string, TFolderHolds> folders;
  std::set<std::u16string> failRename;
  std::u16string refused, inUse;
  bool switched, createdFolder;
  TFolderHolds installAfter;  // what the install folder holds afterwards
  bool stagingLeft, asideLeft;  // the aside folder is the caller's to remove after a switch
  std::string line;  // the console line said, or empty
};

class Switch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(Switch, LeavesOneCompleteInstallationWhateverFails) {
  const SwitchCase& c = GetParam();
  FakeSwitch ops;
  ops.folders = c.folders;
  ops.failRename = c.failRename;
  ops.refused = c.refused;
  ops.inUse = c.inUse;
  // The staged installation is told apart from the previous one by what it holds.
  const TSwitchResult result = SwitchIn(kI, kS, kA, ops);
  EXPECT_EQ(result.switched, c.switched);
  EXPECT_EQ(result.createdFolder, c.createdFolder);
  EXPECT_EQ(ops.Check(kI).holds, c.installAfter);
  EXPECT_EQ(ops.folders.count(kS) > 0, c.stagingLeft);
  EXPECT_EQ(ops.folders.count(kA) > 0, c.asideLeft);
  EXPECT_EQ(result.aside, c.switched && c.asideLeft ? kA : u"");
  // Step 1 looked for held files; the switch looks only to name the one that made a move fail.
  for (const std::string& call : ops.calls) EXPECT_EQ(call.rfind("remove ", 0), std::string::npos) << call;
  EXPECT_EQ(ops.inUseAsked, c.failRename.count(kI + u">" + kA) ? 1 : 0);
  if (c.line.empty()) {
    EXPECT_TRUE(ops.lines.empty()) << ops.lines.front();
  } else {
    ASSERT_EQ(ops.lines.size(), 1u);
    EXPECT_EQ(ops.lines[0], c.line);
  }
}

const std::map<std::u16string, TFolderHolds> kUpdate = {{kI, Ours}, {kS, Ours}};
const std::map<std::u16string, TFolderHolds> kFresh = {{kS, Ours}};

INSTANTIATE_TEST_SUITE_P(
    Table, Switch,
    ::testing::Values(
        SwitchCase{.name = "Fresh", .folders = kFresh, .switched = true, .createdFolder = true, .installAfter = Ours,
                   .stagingLeft = false, .asideLeft = false},
        SwitchCase{.name = "IntoAnEmptyFolder", .folders = {{kI, Empty}, {kS, Ours}}, .switched = true,
                   .createdFolder = false, .installAfter = Ours, .stagingLeft = false, .asideLeft = true},
        SwitchCase{.name = "Update", .folders = kUpdate, .switched = true, .createdFolder = false, .installAfter = Ours,
                   .stagingLeft = false, .asideLeft = true},
        SwitchCase{.name = "NotOurs", .folders = {{kI, Other}, {kS, Ours}}, .switched = false, .createdFolder = false,
                   .installAfter = Other, .stagingLeft = true, .asideLeft = false,
                   .line = "(!) Cannot install into C:\\Apps\\P: it holds another product (x)"},
        SwitchCase{.name = "Refused", .folders = kUpdate, .refused = u"it is the Windows folder", .switched = false,
                   .createdFolder = false, .installAfter = Ours, .stagingLeft = true, .asideLeft = false,
                   .line = "(!) Cannot install into C:\\Apps\\P: it is the Windows folder"},
        // Opened since step 1: Windows refuses to move the folder as a whole, and the file is named.
        SwitchCase{.name = "FileHeldOpen", .folders = kUpdate, .failRename = {kI + u">" + kA},
                   .inUse = u"C:\\Apps\\P\\app.js", .switched = false, .createdFolder = false, .installAfter = Ours,
                   .stagingLeft = true, .asideLeft = false,
                   .line = "(!) A file of the installed version is in use: C:\\Apps\\P\\app.js"},
        // A file system that moves a folder with a file in it open: the switch goes on, and the
        // removal of the folder set aside is what finds the file.
        SwitchCase{.name = "FileHeldOpenButMoved", .folders = kUpdate, .inUse = u"C:\\Apps\\P\\app.js",
                   .switched = true, .createdFolder = false, .installAfter = Ours, .stagingLeft = false,
                   .asideLeft = true},
        SwitchCase{.name = "AsideRefusedBySystem", .folders = kUpdate, .failRename = {kI + u">" + kA},
                   .switched = false, .createdFolder = false, .installAfter = Ours, .stagingLeft = true,
                   .asideLeft = false, .line = "(!) Cannot move the installed version aside: Access is denied."},
        SwitchCase{.name = "NewVersionNotPlacedOldPutBack", .folders = kUpdate, .failRename = {kS + u">" + kI},
                   .switched = false, .createdFolder = false, .installAfter = Ours, .stagingLeft = true,
                   .asideLeft = false, .line = "(!) Cannot put the new version in place: Access is denied."},
        SwitchCase{.name = "FreshNotPlaced", .folders = kFresh, .failRename = {kS + u">" + kI}, .switched = false,
                   .createdFolder = false, .installAfter = Gone, .stagingLeft = true, .asideLeft = false,
                   .line = "(!) Cannot put the new version in place: Access is denied."}),
    [](const auto& info) { return std::string(info.param.name); });

// Step 1 is where held files are looked for, once: a file of ours held open refuses the folder.
TEST(SwitchFailure, StepOneNamesAHeldFileBeforeAnythingIsWritten) {
  FakeSwitch ops;
  ops.folders = kUpdate;
  ops.inUse = u"C:\\Apps\\P\\app.js";
  EXPECT_FALSE(CanReplaceInstallFolder(kI, ops));
  EXPECT_EQ(ops.inUseAsked, 1);
  EXPECT_EQ(ops.lines, std::vector<std::string>{"(!) A file of the installed version is in use: C:\\Apps\\P\\app.js"});
  ops.inUse.clear();
  ops.lines.clear();
  EXPECT_TRUE(CanReplaceInstallFolder(kI, ops));
  EXPECT_TRUE(ops.calls.empty()) << "step 1 changes nothing";
}

// When neither the new version nor the old one can be put in place, the console says where the old
// one is; the next run's recovery puts it back (InstallFolderMissing above).
TEST(SwitchFailure, BothRenamesRefusedNamesWhereTheInstalledVersionIs) {
  FakeSwitch ops;
  ops.folders = kUpdate;
  ops.failRename = {kS + u">" + kI, kA + u">" + kI};
  EXPECT_FALSE(SwitchIn(kI, kS, kA, ops).switched);
  ASSERT_EQ(ops.lines.size(), 2u);
  EXPECT_EQ(ops.lines[1], "(!) The installed version stays at C:\\Apps\\P.old-aaaaaaaaaa until the next run puts it back: "
                          "Access is denied.");
  EXPECT_EQ(ops.Check(kI).holds, Gone);
  EXPECT_EQ(Describe(PlanRecovery(Gone, {Aside(kA.c_str(), Ours), Staged(kS.c_str(), Ours)})),
            (std::vector<std::string>{"rename-back " + U8(kA), "remove " + U8(kS)}));
}

TEST(StagedTargets, FilesForTheInstallFolderGoBelowTheStagingFolder) {
  EXPECT_EQ(StagedTarget(u"C:\\Apps\\P\\x\\a.dat", u"C:\\Apps\\P\\", kS), kS + u"\\x\\a.dat");
  EXPECT_EQ(StagedTarget(u"c:\\apps\\p\\b.dat", u"C:\\Apps\\P", kS), kS + u"\\b.dat");
  EXPECT_EQ(StagedTarget(u"C:\\Apps\\Pelinor\\b.dat", u"C:\\Apps\\P\\", kS), u"C:\\Apps\\Pelinor\\b.dat");
  EXPECT_EQ(StagedTarget(u"D:\\Shared\\d.dat", u"C:\\Apps\\P\\", kS), u"D:\\Shared\\d.dat");
  EXPECT_EQ(StagedTarget(u"C:\\Apps\\P\\b.dat", u"C:\\Apps\\P\\", u""), u"C:\\Apps\\P\\b.dat");
}

TEST(InstallSpace, EveryFileTakesWholeClustersPlusAMargin) {
  // Three files of 1, 4096 and 4097 bytes on 4 KiB clusters: 4 clusters of data.
  const uint64_t need = RequiredInstallBytes({1, 4096, 4097}, 2, 4096);
  const uint64_t data = 4 * 4096;
  EXPECT_GT(need, data + 3 * 4096) << "data, the manifest and the folders";
  EXPECT_LT(need, data + (5u << 20)) << "a margin of a few megabytes";
  // A large payload: the margin grows with it.
  const uint64_t big = RequiredInstallBytes(std::vector<uint64_t>(300, 500000), 10, 4096);
  EXPECT_GT(big, 300ull * 503808 + 300ull * 503808 / 64);
  // A cluster size the volume did not give counts as one byte.
  EXPECT_EQ(RequiredInstallBytes({10}, 0, 0), RequiredInstallBytes({10}, 0, 1));
}

TEST(InstallSpace, TheLineGivesNeededAndFreeInMegabytes) {
  EXPECT_EQ(U8(DiskSpaceLine(157286400 + 1, 18874368 + 1)), "(!) Not enough disk space: 151 MB needed, 18 MB free");
  EXPECT_EQ(U8(DiskSpaceLine(1, 0)), "(!) Not enough disk space: 1 MB needed, 0 MB free");
}

}  // namespace
