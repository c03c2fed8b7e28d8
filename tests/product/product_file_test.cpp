// The product file: a sound one is read whole; each broken one is refused with exactly one line
// that names the file and the key.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>

#include "ProductFile.h"
#include "system/Text.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tavs::product;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a picture";

std::string Le(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// An icon file: the directory, then each image. An image's entry gives its size and offset
// unless the case overrides them.
struct IconImage {
  std::string bytes;
  std::optional<uint32_t> size, offset;
};
std::string IconFile(const std::vector<IconImage>& images, uint16_t type = 1) {
  std::string directory = Le(0, 2) + Le(type, 2) + Le(static_cast<uint32_t>(images.size()), 2);
  std::string data;
  uint32_t at = static_cast<uint32_t>(6 + 16 * images.size());
  for (const auto& image : images) {
    const auto size = static_cast<uint32_t>(image.bytes.size());
    directory += std::string("\x20\x20\x00\x00\x01\x00\x20\x00", 8) + Le(image.size.value_or(size), 4) +
                 Le(image.offset.value_or(at), 4);
    data += image.bytes;
    at += size;
  }
  return directory + data;
}
// A bitmap image starts with its 40-byte info header.
const std::string kBitmap = Le(40, 4) + std::string(36 + 64, '\0');
const std::string kIcon = IconFile({{kBitmap}, {kPng}});

// A product in a folder of its own, changed by each case before it is read.
class ProductFixture : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() / ("tavs-product-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path file_ = dir_ / "product.json";
  json product_ = {
      {"ProgramName", "Orvane"},
      {"CompleteName", "Orvane Notes"},
      {"ProgramDescription", "Notes, kept"},
      {"PublisherName", "Maelstrom Works"},
      {"AppVersion", "2.3.0.17"},
      {"HelpLink", "https://example.org/orvane"},
      {"SupportLink", "mailto:help@example.org"},
      {"UpdateLink", ""},
      {"License", "MIT"},
      {"ModelID", "org.example.orvane"},
      {"ModelIcon", "%installdir%\\res\\orvane.ico"},
      {"IconReference", "%INSTALLDIR%\\res\\orvane.ico,0"},
      {"AppShowInSettings", false},
      {"UnregisterOnUninstall", true},
      {"ExecutableTemplate", "%installdir%\\bin\\Orvane.exe"},
      {"AppDataTemplate", "%LOCALAPPDATA%\\Maelstrom\\Orvane"},
      {"InstallRootAll", "%ProgramFiles%\\Maelstrom\\Orvane"},
      {"InstallRootUser", "shell:Local AppData\\Programs\\Orvane"},
      {"AppProcessNames", {"Orvane.exe", "orvanesync.EXE"}},
      {"HasLicence", true},
      {"CustomPathAllowed", false},
      {"AppModelIdPresent", true},
      {"Payload", "files"},
      {"Licence", "licence.txt"},
      {"Logo", "logo.png"},
      {"Icon", "art/orvane.ico"},
      {"ResourceMap", {{{"file", "extra/defaults.ini"}, {"destination", "%installdir%\\config\\defaults.ini"}}}},
  };

  void SetUp() override {
    fs::remove_all(dir_);
    WriteFile(dir_ / "files/bin/Orvane.exe", "MZ program");
    WriteFile(dir_ / "files/tools/sync/OrvaneSync.exe", "MZ helper");
    WriteFile(dir_ / "files/res/orvane.ico", "icon");
    WriteFile(dir_ / "files/docs/Ünïcödé/日本語 メモ.txt", "text");
    WriteFile(dir_ / "licence.txt", "Terms: café\n");
    WriteFile(dir_ / "logo.png", kPng);
    WriteFile(dir_ / "art/orvane.ico", kIcon);
    WriteFile(dir_ / "extra/defaults.ini", "[x]\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  TReadResult Read(const std::vector<TPayloadFile>& added = {}) {
    WriteFile(file_, product_.dump(2));
    return ReadProduct(file_, added);
  }
  std::string Line(const std::string& rest) const { return file_.string() + ": " + rest; }
};

TEST_F(ProductFixture, ASoundProductIsReadWhole) {
  const TReadResult r = Read({{u"zz\\Extra.dll", dir_ / "licence.txt"}});
  ASSERT_EQ(r.errors, std::vector<std::string>{});
  const TProduct& p = r.product;
  EXPECT_EQ(p.ProgramName, u"Orvane");
  EXPECT_EQ(p.AppVersion, tvr::TVersion::Create(2, 3, 0, 17));
  EXPECT_EQ(p.SupportLink, u"mailto:help@example.org");
  EXPECT_EQ(p.License, u"MIT");
  EXPECT_EQ(p.AppProcessNames, (std::vector<std::u16string>{u"Orvane.exe", u"orvanesync.EXE"}));
  EXPECT_FALSE(p.AppShowInSettings);
  EXPECT_TRUE(p.UnregisterOnUninstall);
  EXPECT_FALSE(p.CustomPathAllowed);
  EXPECT_EQ(p.Licence, dir_ / "licence.txt");
  EXPECT_EQ(p.Icon, dir_ / "art/orvane.ico");
  ASSERT_EQ(p.ResourceMap.size(), 1u);
  EXPECT_EQ(p.ResourceMap[0].file, dir_ / "extra/defaults.ini");
  EXPECT_EQ(p.ResourceMap[0].resourceName, u"RESMAP_1");
  std::vector<std::u16string> entries;
  for (const auto& f : p.payloadFiles) entries.push_back(f.entry);
  EXPECT_EQ(entries, (std::vector<std::u16string>{u"zz\\Extra.dll", u"bin\\Orvane.exe", u"docs\\Ünïcödé\\日本語 メモ.txt",
                                                  u"res\\orvane.ico", u"tools\\sync\\OrvaneSync.exe"}));
  EXPECT_EQ(InstallerFileName(p), u"Orvane-2.3.0.17-setup.exe");
}

TEST_F(ProductFixture, TheInstallerFileNameHasNoSpaces) {
  product_["ProgramName"] = "Orvane Notes Pro";
  const TReadResult r = Read();
  ASSERT_EQ(r.errors, std::vector<std::string>{});
  EXPECT_EQ(InstallerFileName(r.product), u"Orvane-Notes-Pro-2.3.0.17-setup.exe");
}

TEST_F(ProductFixture, WithoutLicenceOrAppModelIdTheirKeysMayGoAndSoMayTheIcon) {
  product_.erase("Icon");
  product_["HasLicence"] = false;
  product_.erase("Licence");
  product_["AppModelIdPresent"] = false;
  product_["ModelID"] = "";
  product_["ModelIcon"] = "";
  const TReadResult r = Read();
  EXPECT_EQ(r.errors, std::vector<std::string>{});
  EXPECT_EQ(r.product.Icon, fs::path());
}

TEST_F(ProductFixture, AnAddedFileSatisfiesTheChecks) {
  product_["ExecutableTemplate"] = "%installdir%\\Built.exe";
  product_["AppProcessNames"] = {"Built.exe"};
  EXPECT_EQ(Read({{u"Built.exe", {}}}).errors, std::vector<std::string>{});
}

struct BrokenCase {
  const char* name;
  std::function<void(json&, const fs::path& dir)> breakIt;
  std::function<std::string(const fs::path& dir)> line;  // the one line, after "<file>: "
  friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

std::string Q(const fs::path& p) { return "\"" + p.string() + "\""; }

const BrokenCase kBroken[] = {
    {"UnknownKey", [](json& j, auto&) { j["Colour"] = "red"; }, [](auto&) { return "Colour: unknown key"; }},
    {"MissingKey", [](json& j, auto&) { j.erase("PublisherName"); }, [](auto&) { return "PublisherName: missing"; }},
    {"WrongType", [](json& j, auto&) { j["HasLicence"] = "yes"; },
     [](auto&) { return "HasLicence: must be true or false"; }},
    {"EmptyName", [](json& j, auto&) { j["CompleteName"] = ""; }, [](auto&) { return "CompleteName: must not be empty"; }},
    {"ControlCharacter", [](json& j, auto&) { j["ProgramDescription"] = "two\nlines"; },
     [](auto&) { return "ProgramDescription: holds a control character"; }},
    {"NameThatCannotBeAFile", [](json& j, auto&) { j["ProgramName"] = "Orvane/Pro"; },
     [](auto&) {
       return "ProgramName: \"Orvane/Pro\" cannot be a file name (it names the shortcut and the uninstall record)";
     }},
    {"VersionWithLetters", [](json& j, auto&) { j["AppVersion"] = "2.3.x.17"; },
     [](auto&) { return "AppVersion: \"2.3.x.17\" is not a version a.b.c.d (four numbers from 0 to 65535)"; }},
    {"VersionOfThreeParts", [](json& j, auto&) { j["AppVersion"] = "2.3.0"; },
     [](auto&) { return "AppVersion: \"2.3.0\" is not a version a.b.c.d (four numbers from 0 to 65535)"; }},
    {"VersionPartTooLarge", [](json& j, auto&) { j["AppVersion"] = "2.70000.0.1"; },
     [](auto&) { return "AppVersion: \"2.70000.0.1\" is not a version a.b.c.d (four numbers from 0 to 65535)"; }},
    {"UnknownVariable", [](json& j, auto&) { j["InstallRootAll"] = "%PROGRAMFILEZ%\\Orvane"; },
     [](auto&) { return "InstallRootAll: unknown variable %PROGRAMFILEZ% in \"%PROGRAMFILEZ%\\Orvane\""; }},
    {"InstallDirBeforeItIsChosen", [](json& j, auto&) { j["AppDataTemplate"] = "%installdir%\\data"; },
     [](auto&) { return "AppDataTemplate: %installdir% is not known here: the install folder is not chosen yet"; }},
    {"UnpairedPercent", [](json& j, auto&) { j["InstallRootUser"] = "%LOCALAPPDATA\\Orvane"; },
     [](auto&) { return "InstallRootUser: \"%LOCALAPPDATA\\Orvane\" has a % without its variable name and closing %"; }},
    {"UnknownShellFolder", [](json& j, auto&) { j["InstallRootUser"] = "shell:Local AppDatum\\Orvane"; },
     [](auto&) { return "InstallRootUser: unknown shell folder \"shell:Local AppDatum\""; }},
    {"UnknownVariableInResourceMap",
     [](json& j, auto&) { j["ResourceMap"][0]["destination"] = "%CONFIGDIR%\\defaults.ini"; },
     [](auto&) { return "ResourceMap[0].destination: unknown variable %CONFIGDIR% in \"%CONFIGDIR%\\defaults.ini\""; }},
    {"ExecutableNotInPayload", [](json& j, auto&) { j["ExecutableTemplate"] = "%installdir%\\bin\\Orvan.exe"; },
     [](const fs::path& d) { return "ExecutableTemplate: \"bin\\Orvan.exe\" is not in the payload " + Q(d / "files"); }},
    {"ExecutableOutsideInstallFolder", [](json& j, auto&) { j["ExecutableTemplate"] = "%WINDIR%\\notepad.exe"; },
     [](auto&) { return "ExecutableTemplate: must be %installdir%\\ followed by the program's path in the payload"; }},
    {"IconNotInPayload", [](json& j, auto&) { j["IconReference"] = "%installdir%\\orvane.ico,2"; },
     [](const fs::path& d) {
       return "IconReference: \"orvane.ico\" is neither in the payload " + Q(d / "files") + " nor in the ResourceMap";
     }},
    {"ProcessNotInPayload", [](json& j, auto&) { j["AppProcessNames"] = {"Orvane.exe", "OrvaneHelper.exe"}; },
     [](const fs::path& d) { return "AppProcessNames: \"OrvaneHelper.exe\" is not in the payload " + Q(d / "files"); }},
    {"ProcessWithFolder", [](json& j, auto&) { j["AppProcessNames"] = {"bin\\Orvane.exe"}; },
     [](auto&) { return "AppProcessNames: \"bin\\Orvane.exe\" must be a file name without a folder"; }},
    {"MissingPayloadFolder", [](json& j, auto&) { j["Payload"] = "filez"; },
     [](const fs::path& d) { return "Payload: folder not found: " + Q(d / "filez"); }},
    {"EmptyPayload",
     [](json& j, const fs::path& d) {
       fs::create_directories(d / "empty/sub");
       j["Payload"] = "empty";
     },
     [](const fs::path& d) { return "Payload: " + Q(d / "empty") + " holds no files"; }},
    {"PayloadNameTheInstallerRefuses", [](json&, const fs::path& d) { WriteFile(d / "files/docs/aux.txt", "x"); },
     [](auto&) { return "Payload: \"docs\\aux.txt\" is a name the installer refuses to write"; }},
    {"PayloadNamesThatAreOneOnWindows", [](json&, const fs::path& d) { WriteFile(d / "files/BIN/orvane.exe", "x"); },
     [](auto&) { return "Payload: \"BIN\\orvane.exe\" and \"bin\\Orvane.exe\" are one file on Windows"; }},
    // Links: one to a file inside stands for the file; every other kind is refused by name.
    {"LinkToAFolder", [](json&, const fs::path& d) { fs::create_directory_symlink("docs", d / "files/manual"); },
     [](auto&) { return "Payload: \"manual\" is a link to a folder (\"docs\"); put the folder itself into the payload"; }},
    {"LinkOutOfThePayload", [](json&, const fs::path& d) { fs::create_symlink("../../licence.txt", d / "files/docs/terms.txt"); },
     [](const fs::path& d) {
       return "Payload: \"docs/terms.txt\" is a link out of the payload (to " + Q(fs::canonical(d / "licence.txt")) + ")";
     }},
    {"DanglingLink", [](json&, const fs::path& d) { fs::create_symlink("Orvane-old.exe", d / "files/bin/old.exe"); },
     [](auto&) { return "Payload: \"bin/old.exe\" is a link to \"Orvane-old.exe\", which does not exist"; }},
    {"LinkInALoop", [](json&, const fs::path& d) { fs::create_symlink("again", d / "files/again"); },
     [](auto&) { return "Payload: \"again\" is a link in a loop"; }},
    {"NeitherFileNorFolder", [](json&, const fs::path& d) { ASSERT_EQ(::mkfifo((d / "files/pipe").c_str(), 0644), 0); },
     [](auto&) { return "Payload: \"pipe\" is neither a file nor a folder"; }},
    {"MissingLogo", [](json& j, auto&) { j["Logo"] = "art/logo.png"; },
     [](const fs::path& d) { return "Logo: file not found: " + Q(d / "art/logo.png"); }},
    {"LogoThatIsNoPng", [](json& j, auto&) { j["Logo"] = "licence.txt"; },
     [](const fs::path& d) { return "Logo: " + Q(d / "licence.txt") + " is not a PNG picture"; }},
    {"MissingIcon", [](json& j, auto&) { j["Icon"] = "art/orvan.ico"; },
     [](const fs::path& d) { return "Icon: file not found: " + Q(d / "art/orvan.ico"); }},
    {"IconThatIsAPng", [](json& j, auto&) { j["Icon"] = "logo.png"; },
     [](const fs::path& d) {
       return "Icon: " + Q(d / "logo.png") + " is not an icon file (.ico): it does not start with an icon directory";
     }},
    {"IconThatIsACursor", [](json&, const fs::path& d) { WriteFile(d / "art/orvane.ico", IconFile({{kPng}}, 2)); },
     [](const fs::path& d) {
       return "Icon: " + Q(d / "art/orvane.ico") + " is not an icon file (.ico): it does not start with an icon directory";
     }},
    {"IconWithoutImages", [](json&, const fs::path& d) { WriteFile(d / "art/orvane.ico", IconFile({})); },
     [](const fs::path& d) {
       return "Icon: " + Q(d / "art/orvane.ico") + " is not an icon file (.ico): its directory lists no image";
     }},
    {"IconDirectoryCutShort", [](json&, const fs::path& d) { WriteFile(d / "art/orvane.ico", kIcon.substr(0, 30)); },
     [](const fs::path& d) {
       return "Icon: " + Q(d / "art/orvane.ico") +
              " is not an icon file (.ico): its directory of 2 images runs past the end of the file";
     }},
    {"IconImageCutShort", [](json&, const fs::path& d) { WriteFile(d / "art/orvane.ico", kIcon.substr(0, kIcon.size() - 1)); },
     [](const fs::path& d) {
       return "Icon: " + Q(d / "art/orvane.ico") + " is not an icon file (.ico): image 2 lies outside the file";
     }},
    {"IconImageOffsetPastTheEnd",
     [](json&, const fs::path& d) { WriteFile(d / "art/orvane.ico", IconFile({{kBitmap, {}, 0xFFFFFFF0u}, {kPng}})); },
     [](const fs::path& d) {
       return "Icon: " + Q(d / "art/orvane.ico") + " is not an icon file (.ico): image 1 lies outside the file";
     }},
    {"IconImageOfNoSize", [](json&, const fs::path& d) { WriteFile(d / "art/orvane.ico", IconFile({{kBitmap}, {kPng, 0u}})); },
     [](const fs::path& d) {
       return "Icon: " + Q(d / "art/orvane.ico") + " is not an icon file (.ico): image 2 lies outside the file";
     }},
    {"IconImageOfAnotherForm",
     [](json&, const fs::path& d) { WriteFile(d / "art/orvane.ico", IconFile({{kPng}, {"GIF89a" + std::string(40, 'x')}})); },
     [](const fs::path& d) {
       return "Icon: " + Q(d / "art/orvane.ico") + " is not an icon file (.ico): image 2 is neither a PNG nor a bitmap";
     }},
    {"LicenceMissingWhileHasLicence", [](json& j, auto&) { j.erase("Licence"); }, [](auto&) { return "Licence: missing"; }},
    {"MissingLicenceFile", [](json& j, auto&) { j["Licence"] = "../licence.txt"; },
     [](const fs::path& d) { return "Licence: file not found: " + Q(d.parent_path() / "licence.txt"); }},
    {"LicenceNotUtf8", [](json&, const fs::path& d) { WriteFile(d / "licence.txt", "caf\xe9\n"); },
     [](const fs::path& d) { return "Licence: " + Q(d / "licence.txt") + " is not UTF-8 text"; }},
    {"MissingResourceMapFile", [](json& j, auto&) { j["ResourceMap"][0]["file"] = "extra/default.ini"; },
     [](const fs::path& d) { return "ResourceMap[0].file: file not found: " + Q(d / "extra/default.ini"); }},
    {"ResourceMapEntryOfAnotherForm", [](json& j, auto&) { j["ResourceMap"][0]["mode"] = "copy"; },
     [](auto&) { return "ResourceMap[0]: must be {\"file\": ..., \"destination\": ...}"; }},
    {"ModelIdWithSpace", [](json& j, auto&) { j["ModelID"] = "org.example.orvane notes"; },
     [](auto&) {
       return "ModelID: \"org.example.orvane notes\" is not an app user model id (Company.Product, letters, digits, '-' "
              "and '_', at most 128)";
     }},
    {"ModelIdOfOnePart", [](json& j, auto&) { j["ModelID"] = "orvane"; },
     [](auto&) {
       return "ModelID: \"orvane\" is not an app user model id (Company.Product, letters, digits, '-' and '_', at most "
              "128)";
     }},
    {"LicenseMissing", [](json& j, auto&) { j.erase("License"); }, [](auto&) { return "License: missing"; }},
    {"LicenseTooShortForWinget", [](json& j, auto&) { j["License"] = "GP"; },
     [](auto&) { return "License: \"GP\" has 2 characters; winget's License takes 3 to 512"; }},
    {"DescriptionTooLongForWinget", [](json& j, auto&) { j["ProgramDescription"] = std::string(257, 'd'); },
     [](auto&) {
       return "ProgramDescription: \"" + std::string(257, 'd') + "\" has 257 characters; winget's ShortDescription takes 3 to 256";
     }},
    // Characters count, not bytes: a publisher of 256 characters in 264 bytes of UTF-8 fits.
    {"NoDescriptionAndANameTooShortForWinget",
     [](json& j, auto&) {
       j["ProgramDescription"] = "";
       j["CompleteName"] = "Ov";
       j["PublisherName"] = std::string(128, 'x') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9" + std::string(120, 'x');
     },
     [](auto&) {
       return "ProgramDescription: is empty, and the CompleteName \"Ov\" that stands in has 2 characters; winget's "
              "ShortDescription takes 3 to 256";
     }},
    {"ModelIdMissingWhilePresent", [](json& j, auto&) { j["ModelID"] = ""; },
     [](auto&) { return "ModelID: must not be empty while AppModelIdPresent is true"; }},
    {"CompressionUnknown", [](json& j, auto&) { j["Compression"] = "lzma"; },
     [](auto&) { return "Compression: \"lzma\" is not \"block\" or \"zip\""; }},
    {"CompressionNotText", [](json& j, auto&) { j["Compression"] = true; },
     [](auto&) { return "Compression: must be a text"; }},
};

class BrokenProduct : public ProductFixture, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenProduct, IsRefusedWithItsLine) {
  GetParam().breakIt(product_, dir_);
  EXPECT_EQ(Read().errors, std::vector<std::string>{Line(GetParam().line(dir_))});
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenProduct, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductFixture, TextThatIsNoJsonIsRefusedWithItsPlace) {
  WriteFile(file_, "{\n  \"ProgramName\": \"Orvane\",\n}\n");
  const auto errors = ReadProduct(file_).errors;
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind(Line("not valid JSON (line 3, column 1): syntax error"), 0), 0u) << errors[0];
}

// JSON the parser reads but cannot hold is its one line too, never an abort.
TEST_F(ProductFixture, ANumberPastWhatADoubleHoldsIsItsOneLine) {
  for (const char* text : {"{\"AppVersion\": 1e400}", "{\"ProgramName\": \"A\", \"X\": [-1e99999]}"}) {
    WriteFile(file_, text);
    const auto errors = ReadProduct(file_).errors;
    ASSERT_EQ(errors.size(), 1u) << text;
    EXPECT_EQ(errors[0].rfind(Line("not valid JSON: number overflow parsing '"), 0), 0u) << errors[0];
  }
}

TEST_F(ProductFixture, AKeyGivenTwiceIsRefused) {
  WriteFile(file_, "{\"ProgramName\": \"A\", \"ProgramName\": \"B\"}");
  EXPECT_EQ(ReadProduct(file_).errors, std::vector<std::string>{Line("ProgramName: given twice")});
}

TEST_F(ProductFixture, EveryFaultHasItsOwnLine) {
  product_["AppVersion"] = "2";
  product_.erase("Logo");
  product_["Extra"] = 1;
  const auto errors = Read().errors;
  EXPECT_EQ(errors, (std::vector<std::string>{
                        Line("AppVersion: \"2\" is not a version a.b.c.d (four numbers from 0 to 65535)"),
                        Line("Logo: missing"),
                        Line("Extra: unknown key"),
                    }));
}

// The payload as the installer writes it: a link to a file inside is that file under the link's
// name; a folder that holds nothing is an item of its own; each file carries its time (to 100 ns,
// no later than SOURCE_DATE_EPOCH when that is set) and its read-only and hidden bits.
TEST_F(ProductFixture, PayloadItemsWithTheirStampsAndLinks) {
  fs::create_symlink("Orvane.exe", dir_ / "files/bin/current.exe");
  fs::create_directories(dir_ / "files/logs/archive");
  fs::permissions(dir_ / "files/res/orvane.ico", fs::perms::owner_read | fs::perms::group_read);
  const bool xattrs = ::setxattr((dir_ / "files/docs").c_str(), "user.DOSATTRIB", "0x12", 4, 0) == 0;
  const timespec times[2] = {{0, UTIME_OMIT}, {1'234'567'890, 987'654'321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / "files/bin/Orvane.exe").c_str(), times, 0), 0);
  const uint64_t modified = tvr::zip::FileTimeFromUnix(1'234'567'890, 987'654'321);

  const TReadResult r = Read();
  ASSERT_EQ(r.errors, std::vector<std::string>{});
  std::map<std::u16string, TPayloadFile> items;
  for (const auto& f : r.product.payloadFiles) items[f.entry] = f;
  ASSERT_TRUE(items.count(u"bin\\current.exe"));
  EXPECT_EQ(items[u"bin\\current.exe"].source, fs::canonical(dir_ / "files/bin/Orvane.exe"));
  EXPECT_EQ(items[u"bin\\current.exe"].stamp.modified, modified);
  EXPECT_EQ(items[u"bin\\Orvane.exe"].stamp, (tvr::zip::FileStamp{modified, 0}));
  EXPECT_EQ(items[u"bin\\Orvane.exe"].size, 10u);
  EXPECT_EQ(items[u"res\\orvane.ico"].stamp.attributes, tvr::zip::kAttributeReadOnly);
  ASSERT_TRUE(items.count(u"logs\\archive"));
  EXPECT_TRUE(items[u"logs\\archive"].folder);
  EXPECT_FALSE(items.count(u"logs")) << "the folder below it makes it";
  EXPECT_FALSE(items.count(u"bin")) << "its files make it";
  if (xattrs) {
    ASSERT_TRUE(items.count(u"docs")) << "hidden: kept as a folder entry though files make it";
    EXPECT_EQ(items[u"docs"].stamp.attributes, tvr::zip::kAttributeHidden);
  }

  ::setenv("SOURCE_DATE_EPOCH", "1000000000", 1);
  const TReadResult clamped = Read();
  ::unsetenv("SOURCE_DATE_EPOCH");
  for (const auto& f : clamped.product.payloadFiles) {
    EXPECT_EQ(f.stamp.modified, tvr::zip::FileTimeFromUnix(1'000'000'000, 0)) << tvr::Utf16ToUtf8(f.entry);
  }
}

// The limits a name meets, checked before anything is compressed: one name on Windows, and what
// an archive entry's name holds.
TEST_F(ProductFixture, NamesBeyondTheLimitsAreRefused) {
  const std::u16string longPart(300, u'n');
  EXPECT_EQ(Read({{u"bin\\" + longPart + u".exe", {}}}).errors,
            std::vector<std::string>{Line("Payload: \"bin\\" + std::string(300, 'n') +
                                          ".exe\" has a name of 304 characters; Windows holds at most 255 in one name")});
  std::u16string deep;
  for (int i = 0; i < 3000; ++i) deep += u"folder-" + tvr::IntToText(i) + u"-with-a-longer-name\\";
  const auto errors = Read({{deep + u"x.exe", {}}}).errors;
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bytes (UTF-8); an entry's name holds at most 65,535"), std::string::npos) << errors[0];
}

TEST_F(ProductFixture, TheSampleProductIsSound) {
  const fs::path sample = fs::path(TAVS_SOURCE_DIR) / "app/product.json";
  const TReadResult r = ReadProduct(sample, {{u"PelinorDesktop.exe", {}}, {u"icon.ico", {}}});
  EXPECT_EQ(r.errors, std::vector<std::string>{});
  EXPECT_EQ(InstallerFileName(r.product), u"Pelinor-1.0.4.0-setup.exe");
}

// A payload whose longest path leaves no room under a default folder is packaged, with one
// warning per such folder that names the path, the room and the folder; the installer would
// refuse that folder. Expanded as the longest ordinary machine has it (a 20-character user name).
TEST_F(ProductFixture, DefaultFoldersTooShortForTheLongestPathAreNamed) {
  struct Case {
    const char* name;
    size_t longestName;  // characters of the payload's longest path
    const char* user;    // InstallRootUser
    std::vector<std::string> warned;  // keys
  };
  // "C:\Users\<20 characters>\AppData\Local\Orvane" has 50 characters, "C:\Program
  // Files\Maelstrom\Orvane" 33: a path of 259 - 50 - 1 = 208 characters still fits under both.
  const Case cases[] = {
      {"ShortNames", 40, "%LOCALAPPDATA%\\Orvane", {}},
      {"FitsExactly", 208, "%LOCALAPPDATA%\\Orvane", {}},
      {"OneTooMany", 209, "%LOCALAPPDATA%\\Orvane", {"InstallRootUser"}},
      {"ShellName", 209, "shell:Local AppData\\Orvane", {"InstallRootUser"}},
      {"BothFolders", 240, "%LOCALAPPDATA%\\Orvane", {"InstallRootUser", "InstallRootAll"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    product_["InstallRootUser"] = c.user;
    const std::u16string longest = u"deep\\" + std::u16string(c.longestName - 5, u'n');
    const TReadResult r = Read({{longest, dir_ / "licence.txt"}});
    ASSERT_EQ(r.errors, std::vector<std::string>{});
    ASSERT_EQ(r.warnings.size(), c.warned.size());
    for (size_t i = 0; i < c.warned.size(); ++i) {
      EXPECT_EQ(r.warnings[i].rfind(Line(c.warned[i] + ": warning: the payload's longest path, \"deep\\"), 0), 0u) << r.warnings[i];
      EXPECT_NE(r.warnings[i].find("(" + std::to_string(c.longestName) + " characters), fits only under an install folder of at most " +
                                   std::to_string(259 - c.longestName - 1) + " characters"),
                std::string::npos)
          << r.warnings[i];
    }
  }
}

}  // namespace
