#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>

#include "setup/logic/InstallManifest.h"
#include "system/Text.h"

namespace {

using namespace setup;

// A digest that shows in the text as the byte repeated: "abab...".
tvr::Sha256Digest Digest(uint8_t byte) {
  tvr::Sha256Digest d;
  d.fill(byte);
  return d;
}

std::string Sealed(const std::string& body) {
  char seal[9];
  std::snprintf(seal, sizeof(seal), "%08lx",
                crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return body + "end\t" + seal + "\n";
}

const std::u16string kFolder = u"C:\\Users\\Ann\\AppData\\Local\\Tavrin Software\\Pelinor Desktop\\";

TInstallManifest Sample(const std::u16string& folder = kFolder) {
  TInstallManifest m;
  m.product = ProductIdentity();
  m.version = u"1.0.4.0";
  m.kind = TInstallSupport::ThisUser;
  m.folder = folder;
  m.files = {{u"PelinorDesktop.exe", 123456, Digest(0x89)},
             {u"source\\web\\index.html", 0, Digest(0)},
             {u"\u30c9\u30ad\u30e5\u30e1\u30f3\u30c8\\a = b.txt", 18446744073709551615ull, Digest(0xff)},
             {u"Uninstall.exe", 2048, Digest(0x01)}};
  m.folders = {u"logs", u"data\\cache\\\u00e9t\u00e9"};
  return m;
}

TEST(InstallManifest, WrittenTextReadsBackWhole) {
  for (TInstallSupport kind : {TInstallSupport::ThisUser, TInstallSupport::AllUser}) {
    TInstallManifest m = Sample();
    m.kind = kind;
    const std::string text = FormatManifest(m);
    std::u16string why;
    const auto read = ParseManifest(text, &why);
    ASSERT_TRUE(read) << tvr::Utf16ToUtf8(why);
    EXPECT_EQ(read->product, m.product);
    EXPECT_EQ(read->version, m.version);
    EXPECT_EQ(read->kind, kind);
    EXPECT_EQ(read->folder, m.folder);
    ASSERT_EQ(read->files.size(), m.files.size());
    for (size_t i = 0; i < m.files.size(); ++i) {
      EXPECT_EQ(read->files[i].path, m.files[i].path);
      EXPECT_EQ(read->files[i].size, m.files[i].size);
      EXPECT_EQ(read->files[i].sha256, m.files[i].sha256);
      EXPECT_TRUE(read->files[i].hasSha256);
    }
    EXPECT_EQ(read->folders, m.folders);
  }
}

TEST(InstallManifest, TheDocumentedLayout) {
  TInstallManifest m = Sample(u"C:\\P\\");
  m.files = {{u"a\\b.txt", 5, Digest(0x0a)}};
  m.folders = {u"a\\empty"};
  const std::string text = FormatManifest(m);
  const std::string body = "TavsInstallManifest\t2\nproduct\tcom.tavrinsoft.pelinordesktop\nversion\t1.0.4.0\n"
                           "kind\tuser\nfolder\tC:\\P\\\nfile\t5\t" + tvr::Sha256Hex(Digest(0x0a)) +
                           "\ta\\b.txt\ndir\ta\\empty\n";
  ASSERT_EQ(text.substr(0, body.size()), body);
  // The seal: CRC-32 of the body, as zlib and every ZIP tool compute it.
  EXPECT_EQ(text, Sealed(body));
}

// An installation made before manifests carried SHA-256s: its CRC-32s read, and a line of the
// one form under the other's header is refused.
TEST(InstallManifest, VersionOneWithCrc32sStillReads) {
  const std::string head = "product\tp\nversion\t1\nkind\tuser\nfolder\tC:\\P\\\n";
  const auto old = ParseManifest(Sealed("TavsInstallManifest\t1\n" + head + "file\t5\t0a0b0c0d\ta\\b.txt\n"));
  ASSERT_TRUE(old);
  ASSERT_EQ(old->files.size(), 1u);
  EXPECT_EQ(old->files[0].path, u"a\\b.txt");
  EXPECT_EQ(old->files[0].size, 5u);
  EXPECT_EQ(old->files[0].crc32, 0x0a0b0c0du);
  EXPECT_FALSE(old->files[0].hasSha256);
  const std::string sha = std::string(64, 'a');
  EXPECT_FALSE(ParseManifest(Sealed("TavsInstallManifest\t1\n" + head + "file\t5\t" + sha + "\ta.txt\n")));
  EXPECT_FALSE(ParseManifest(Sealed("TavsInstallManifest\t2\n" + head + "file\t5\t0a0b0c0d\ta.txt\n")));
  EXPECT_FALSE(ParseManifest(Sealed("TavsInstallManifest\t2\n" + head + "file\t5\t" + sha.substr(1) + "g\ta.txt\n")));
  EXPECT_TRUE(ParseManifest(Sealed("TavsInstallManifest\t2\n" + head + "file\t5\t" + sha + "\ta.txt\n")));
  EXPECT_FALSE(ParseManifest(Sealed("TavsInstallManifest\t3\n" + head)));
}

// A manifest cut short, edited or garbled no longer counts: its folder is then not ours.
TEST(InstallManifest, DamagedTextIsRefused) {
  const std::string good = FormatManifest(Sample());
  std::string edited = good;
  edited.replace(edited.find("1.0.4.0"), 7, "9.9.9.9");
  std::string otherSeal = good;
  otherSeal[otherSeal.size() - 2] = otherSeal[otherSeal.size() - 2] == '0' ? '1' : '0';
  const std::string cases[] = {
      "",
      "\n",
      good.substr(0, good.size() - 1),            // no final line break
      good.substr(0, good.find("file\t")),        // cut before the files: no seal
      good.substr(0, good.rfind("end\t")),        // seal missing
      edited,                                     // a value changed after sealing
      otherSeal,                                  // seal changed
      "MZ\x90\x00\x03 binary junk\n",
      "TavsInstallManifest\t2\nend\t00000000\n",
  };
  for (const std::string& text : cases) {
    std::u16string why;
    EXPECT_FALSE(ParseManifest(text, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

// Properly sealed, so only the content can make these fail.
TEST(InstallManifest, SealedButIncompleteTextIsRefused) {
  const auto sealed = Sealed;
  const std::string head = "TavsInstallManifest\t1\nproduct\tp\nversion\t1\nkind\tuser\n";
  EXPECT_TRUE(ParseManifest(sealed(head + "folder\tC:\\P\\\n"))) << "the fixture itself is fine";
  const std::string cases[] = {
      head,                                                // no folder
      "TavsInstallManifest\t1\nfolder\tC:\\P\\\n",        // no product, version or kind
      head + "folder\tC:\\P\\\nkind2\tx\n",                // an unknown line
      head + "folder\tC:\\P\\\nfile\t5\tzz\ta.txt\n",       // a file line that is no file line
      head + "folder\tC:\\P\\\nfile\t-5\t00000000\ta.txt\n",
      head + "folder\tC:\\P\\\nfile\t5\t00000000\t\n",
      head + "folder\tC:\\P\\\ndir\t\n",                          // a dir line without a path
      head + "folder\tC:\\P\\\ndir\ta\tb\n",                      // a dir line with more
      "TavsInstallManifest\t1\nproduct\tp\nversion\t1\nkind\tall\nfolder\tC:\\P\\\n",
      "\n" + head + "folder\tC:\\P\\\n",
  };
  for (const std::string& body : cases) EXPECT_FALSE(ParseManifest(sealed(body))) << body;
}

// Every path stays below the folder: a manifest that names one outside it (forged, or from a
// program that is not ours) is damaged, so its folder is not ours to remove anything from.
TEST(InstallManifest, PathsThatCouldLeaveTheFolderDamageIt) {
  const std::u16string unsafe[] = {u"..\\..\\Windows\\System32\\victim.dll", u"a\\..\\..\\b.txt",
                                   u"C:\\Windows\\win.ini", u"\\Windows\\win.ini", u"\\\\server\\share\\x",
                                   u"a.txt:stream", u"a\\\\b.txt", u".\\a.txt", u"a\\.\\b.txt", u"NUL",
                                   u"docs\\con.txt", u"a/b.txt", u"a\\", u"trailing. ", u""};
  for (const std::u16string& path : unsafe) {
    TInstallManifest withFile = Sample();
    withFile.files.push_back({path, 1, Digest(0)});
    EXPECT_FALSE(ParseManifest(FormatManifest(withFile))) << tvr::Utf16ToUtf8(path);
    TInstallManifest withFolder = Sample();
    withFolder.folders.push_back(path);
    EXPECT_FALSE(ParseManifest(FormatManifest(withFolder))) << tvr::Utf16ToUtf8(path);
  }
}

// "dir" lines: folders the installation made that may hold no file; optional, so a manifest
// written before them reads as it did.
TEST(InstallManifest, FolderLinesReadBackAndAreOptional) {
  TInstallManifest m = Sample(u"C:\\P\\");
  m.files = {{u"a\\b.txt", 5, Digest(0x0a)}};
  m.folders = {u"plugins", u"data\\cache"};
  const std::string text = FormatManifest(m);
  EXPECT_NE(text.find("\nfile\t5\t" + tvr::Sha256Hex(Digest(0x0a)) + "\ta\\b.txt\ndir\tplugins\ndir\tdata\\cache\nend\t"), std::string::npos) << text;
  const auto read = ParseManifest(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->folders, m.folders);
  m.folders.clear();
  const auto old = ParseManifest(FormatManifest(m));
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->folders.empty());
}

// "parent" and "dataparent" lines: the folders above the install and data folders that the
// installation made. Optional: a manifest from before them reads, and names none.
TEST(InstallManifest, ParentLinesReadBackAndAreOptional) {
  TInstallManifest m = Sample(u"C:\\Users\\Ann\\Tavrin Software\\Pelinor\\");
  m.files = {{u"a.txt", 1, Digest(0x01)}};
  m.folders = {u"logs"};
  m.parents = {u"C:\\Users\\Ann\\Tavrin Software\\"};
  m.dataParents = {u"C:\\Users\\Ann\\AppData\\Roaming\\Tavrin Software\\", u"D:\\Data\\"};
  const std::string text = FormatManifest(m);
  EXPECT_NE(text.find("\ndir\tlogs\nparent\tC:\\Users\\Ann\\Tavrin Software\\\n"
                      "dataparent\tC:\\Users\\Ann\\AppData\\Roaming\\Tavrin Software\\\ndataparent\tD:\\Data\\\nend\t"),
            std::string::npos)
      << text;
  std::u16string why;
  const auto read = ParseManifest(text, &why);
  ASSERT_TRUE(read) << tvr::Utf16ToUtf8(why);
  EXPECT_EQ(read->parents, m.parents);
  EXPECT_EQ(read->dataParents, m.dataParents);
  m.parents.clear();
  m.dataParents.clear();
  const auto old = ParseManifest(FormatManifest(m));
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->parents.empty());
  EXPECT_TRUE(old->dataParents.empty());
}

// A "parent" line names a folder above the install folder, in the normal form the installer
// writes; anything else (forged, or garbled and sealed again) damages the manifest, so its folder
// is not ours and nothing at all is removed.
TEST(InstallManifest, ParentLinesThatNameNoFolderAboveDamageIt) {
  const std::u16string folder = u"C:\\Users\\Ann\\Tavrin Software\\Pelinor\\";
  const std::u16string notAbove[] = {
      u"C:\\Users\\Ann\\Tavrin Software\\Pelinor\\",         // the folder itself
      u"C:\\Users\\Ann\\Tavrin Software\\Pelinor\\logs\\",   // below it
      u"C:\\Users\\Ann\\Tavrin Software\\Pelino\\",          // a name that begins the same
      u"C:\\Users\\Bob\\",                                    // beside it
      u"D:\\Users\\Ann\\Tavrin Software\\",                   // another drive
      u"\\\\server\\share\\Users\\",                          // a share
      u"C:\\Users\\Ann\\Tavrin Software\\Pelinor\\..\\",      // ".." back to a folder above, not normal
      u"C:\\Users\\Ann\\Tavrin Software\\..\\..\\Bob\\",
      u"C:\\Users\\Ann\\.\\",
      u"C:/Users/Ann/",                                          // not the normal form
      u"C:\\Users\\Ann",                                        // no trailing separator
      u"c:\\Users\\Ann\\",                                      // the drive letter as it is never written
      u"Users\\Ann\\", u"\\Users\\Ann\\", u"", u"C:\\Users\\Ann\\NUL\\", u"C:\\Users\\A<n\\"};
  {
    TInstallManifest m = Sample(folder);
    m.parents = {u"C:\\Users\\Ann\\", u"C:\\Users\\Ann\\Tavrin Software\\"};
    ASSERT_TRUE(ParseManifest(FormatManifest(m))) << "the fixture itself is fine";
  }
  for (const std::u16string& parent : notAbove) {
    TInstallManifest m = Sample(folder);
    m.parents = {u"C:\\Users\\Ann\\Tavrin Software\\", parent};
    std::u16string why;
    EXPECT_FALSE(ParseManifest(FormatManifest(m), &why)) << tvr::Utf16ToUtf8(parent);
    EXPECT_FALSE(why.empty());
  }
  // A folder line with ".." does not make a folder elsewhere lie below a parent line.
  TInstallManifest dotted = Sample(u"C:\\Users\\Ann\\..\\Bob\\Pelinor\\");
  dotted.parents = {u"C:\\Users\\Ann\\"};
  EXPECT_FALSE(ParseManifest(FormatManifest(dotted)));
  // A "dataparent" line is checked for its form here, against the data folder when it is used.
  for (const std::u16string& bad : {u"C:\\Data\\..\\", u"Data\\", u"C:/Data/", u""}) {
    TInstallManifest m = Sample(folder);
    m.dataParents = {std::u16string(bad)};
    EXPECT_FALSE(ParseManifest(FormatManifest(m))) << tvr::Utf16ToUtf8(bad);
  }
}

// What a removal takes away above the folders: the parent lines, and the dataparent lines that lie
// above the data folder as this run names it; innermost first, each once.
TEST(InstallManifest, MadeParentsToRemoveAreThoseAboveInnermostFirst) {
  TInstallManifest m = Sample(u"C:\\A\\B\\Pelinor\\");
  m.parents = {u"C:\\A\\", u"C:\\A\\B\\"};
  m.dataParents = {u"C:\\Roaming\\Tavrin\\", u"C:\\Other user\\Tavrin\\", u"c:\\a\\b\\"};
  const std::vector<std::u16string> expected = {u"C:\\Roaming\\Tavrin\\", u"C:\\A\\B\\", u"C:\\A\\"};
  EXPECT_EQ(MadeParentsToRemove(m, u"C:\\Roaming\\Tavrin\\Pelinor"), expected);
  EXPECT_EQ(MadeParentsToRemove(m, u"relative\\data"), (std::vector<std::u16string>{u"C:\\A\\B\\", u"C:\\A\\"}));
  EXPECT_TRUE(MadeParentsToRemove(Sample(), u"C:\\Roaming\\Tavrin\\Pelinor").empty()) << "an old manifest names none";
}

// Which entries a removal deletes: the listed files, the folders on their way and the listed
// folders (entered, removed once empty); nothing else, and never a link.
TEST(ManifestRemoval, DeletesOnlyWhatTheManifestLists) {
  TInstallManifest m = Sample();
  m.files = {{u"PelinorDesktop.exe", 1, 0}, {u"source\\web\\index.html", 1, 0}, {u"Uninstall.exe", 1, 0}};
  m.folders = {u"plugins\\empty"};
  using A = TManifestRemoval::TAction;
  struct Case {
    const char16_t* path;
    bool folder, link;
    A action;
  };
  const Case cases[] = {
      {u"PelinorDesktop.exe", false, false, A::Delete},
      {u"pelinordesktop.EXE", false, false, A::Delete},  // letter case as the file system ignores it
      {u"source\\web\\index.html", false, false, A::Delete},
      {u"source", true, false, A::Enter},
      {u"source\\web", true, false, A::Enter},
      {u"plugins", true, false, A::Enter},
      {u"plugins\\empty", true, false, A::Enter},
      {u"settings.json", false, false, A::Keep},            // what the application wrote
      {u"source\\web\\notes.txt", false, false, A::Keep},  // the user's file beside ours
      {u"source\\web\\index.html", true, false, A::Keep},  // a folder where our file was
      {u"PelinorDesktop.exe", true, false, A::Keep},
      {u"backup", true, false, A::Keep},                   // the user's folder
      {u"source", true, true, A::Keep},                    // a link where our folder was
      {u"Uninstall.exe", false, true, A::Keep},            // a link where our file was
      {u"source\\web\\index.html\\x", false, false, A::Keep},
      {u"web\\index.html", false, false, A::Keep},
  };
  const TManifestRemoval removal(m);
  for (const Case& c : cases) {
    EXPECT_EQ(removal.ForEntry(c.path, c.folder, c.link), c.action) << tvr::Utf16ToUtf8(c.path);
  }
  // Before manifests: only the two files the installation is known by.
  const TManifestRemoval legacy = TManifestRemoval::BeforeManifests();
  EXPECT_EQ(legacy.ForEntry(u"Uninstall.exe", false, false), A::Delete);
  EXPECT_EQ(legacy.ForEntry(u"PelinorDesktop.exe", false, false), A::Delete);
  EXPECT_EQ(legacy.ForEntry(u"README.txt", false, false), A::Keep);
  EXPECT_EQ(legacy.ForEntry(u"source", true, false), A::Keep);
}

// The rule for every removal, emptying or replacement: our installation of this product, made
// for this very folder; or, from before manifests, "Uninstall.exe" with the configured program.
TEST(InstallFolderRule, JudgesWhatAFolderHolds) {
  TFolderLook ours;
  ours.exists = true;
  ours.manifest = FormatManifest(Sample());
  TFolderLook legacy;
  legacy.exists = true;
  legacy.hasUninstaller = legacy.hasExecutable = true;
  TFolderLook onlyUninstaller = legacy;
  onlyUninstaller.hasExecutable = false;
  TFolderLook onlyProgram = legacy;
  onlyProgram.hasUninstaller = false;
  TFolderLook documents;
  documents.exists = true;
  TFolderLook empty;
  empty.exists = empty.empty = true;
  TFolderLook otherProduct = ours;
  TInstallManifest other = Sample();
  other.product = u"com.tavrinsoft.otherapp";
  otherProduct.manifest = FormatManifest(other);
  TFolderLook madeElsewhere = ours;
  madeElsewhere.manifest = FormatManifest(Sample(u"D:\\Backup\\Pelinor Desktop\\"));
  TFolderLook damaged = ours;
  damaged.manifest = ours.manifest->substr(0, 40);
  damaged.hasUninstaller = damaged.hasExecutable = true;  // the old rule does not rescue a damaged manifest
  TFolderLook unreadable = legacy;
  unreadable.manifestUnreadable = true;

  struct Case {
    const char* name;
    std::u16string folder;
    TFolderLook look;
    TFolderHolds holds;
  };
  const Case cases[] = {
      {"ours", kFolder, ours, TFolderHolds::OurInstallation},
      {"ours, other spelling", u"c:/users/ann/appdata/local/tavrin software/pelinor desktop", ours,
       TFolderHolds::OurInstallation},
      {"ours, extended form", u"\\\\?\\" + kFolder, ours, TFolderHolds::OurInstallation},
      {"from before manifests", kFolder, legacy, TFolderHolds::OurInstallation},
      {"uninstaller alone", kFolder, onlyUninstaller, TFolderHolds::SomethingElse},
      {"program alone", kFolder, onlyProgram, TFolderHolds::SomethingElse},
      {"a folder of the user's", u"C:\\Users\\Ann\\Documents", documents, TFolderHolds::SomethingElse},
      {"another product of ours", kFolder, otherProduct, TFolderHolds::SomethingElse},
      {"a copy made for another folder", kFolder, madeElsewhere, TFolderHolds::SomethingElse},
      {"damaged manifest", kFolder, damaged, TFolderHolds::SomethingElse},
      {"unreadable manifest", kFolder, unreadable, TFolderHolds::SomethingElse},
      {"missing", kFolder, TFolderLook{}, TFolderHolds::Nothing},
      {"empty", kFolder, empty, TFolderHolds::NoEntries},
      {"relative", u"Pelinor Desktop", ours, TFolderHolds::SomethingElse},
      {"no text", u"", ours, TFolderHolds::SomethingElse},
  };
  for (const Case& c : cases) {
    const TFolderVerdict verdict = JudgeInstallFolder(c.folder, c.look);
    EXPECT_EQ(verdict.holds, c.holds) << c.name;
    EXPECT_EQ(verdict.why.empty(), c.holds != TFolderHolds::SomethingElse) << c.name;
  }
}

// The uninstaller asks with the kind of its record: a manifest of the other kind is not ours to
// remove (an all-users record that names a per-user installation, or the other way round).
TEST(InstallFolderRule, TheManifestsKindMustBeTheRecordsWhenOneIsAsked) {
  TFolderLook perUser;
  perUser.exists = true;
  perUser.manifest = FormatManifest(Sample());
  TInstallManifest machine = Sample();
  machine.kind = TInstallSupport::AllUser;
  TFolderLook allUsers = perUser;
  allUsers.manifest = FormatManifest(machine);
  TFolderLook legacy;
  legacy.exists = true;
  legacy.hasUninstaller = legacy.hasExecutable = true;
  struct Case {
    const TFolderLook* look;
    TInstallSupport asked;
    TFolderHolds holds;
  };
  const Case cases[] = {
      {&perUser, TInstallSupport::Both, TFolderHolds::OurInstallation},
      {&perUser, TInstallSupport::ThisUser, TFolderHolds::OurInstallation},
      {&perUser, TInstallSupport::AllUser, TFolderHolds::SomethingElse},
      {&allUsers, TInstallSupport::AllUser, TFolderHolds::OurInstallation},
      {&allUsers, TInstallSupport::ThisUser, TFolderHolds::SomethingElse},
      {&legacy, TInstallSupport::AllUser, TFolderHolds::OurInstallation},  // no kind to compare
  };
  for (const Case& c : cases) {
    const TFolderVerdict verdict = JudgeInstallFolder(kFolder, *c.look, {}, c.asked);
    EXPECT_EQ(verdict.holds, c.holds) << static_cast<int>(c.asked);
    EXPECT_EQ(verdict.why.empty(), c.holds != TFolderHolds::SomethingElse);
  }
}

TEST(InstallFolderRule, CaseFoldingBeyondAsciiComesFromTheCaller) {
  const std::u16string folder = u"C:\\\u00c9t\u00e9\\Pelinor\\";
  TFolderLook look;
  look.exists = true;
  look.manifest = FormatManifest(Sample(folder));
  const std::u16string lower = u"C:\\\u00e9t\u00e9\\Pelinor\\";
  EXPECT_EQ(JudgeInstallFolder(lower, look).holds, TFolderHolds::SomethingElse);
  const TFoldCaseFn fold = [](std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
      if (c == u'\u00e9') c = u'\u00c9';
    return out;
  };
  EXPECT_EQ(JudgeInstallFolder(lower, look, fold).holds, TFolderHolds::OurInstallation);
}

TEST(InstallFolderRule, ConfiguredExecutableIsTheFileBelowTheInstallFolder) {
  EXPECT_EQ(ConfiguredExecutable(), u"PelinorDesktop.exe");
  EXPECT_EQ(ProductIdentity(), u"com.tavrinsoft.pelinordesktop");
}

}  // namespace
