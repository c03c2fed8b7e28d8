// Which uninstall record a run uses: the one that names the folder its Uninstall.exe was
// installed in (the all-users one first), the hive the installer hands over, never an all-users
// record that names a user's folder, and administrator rights only by the installed program's
// own restart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/Text.h"
#include "uninstaller/logic/RecordChoice.h"

namespace {

using setup::TInstallSupport;
using uninstaller::ChooseRecord;
using uninstaller::TOrigin;
using uninstaller::TRecordChoice;
using uninstaller::TRecordQuestion;
using uninstaller::TRecordSeen;

const std::u16string kMachine = u"C:\\Program Files\\Tavrin Software\\Pelinor Desktop\\";
const std::u16string kUser = u"C:\\Users\\ann\\AppData\\Local\\Programs\\Tavrin Software\\Pelinor Desktop\\";
const std::u16string kProjects = u"C:\\Users\\ann\\Projects\\";
const std::vector<std::u16string> kUserFolders = {u"C:\\Users", u"D:\\Moved\\ann\\Documents"};

enum class Outcome { Use, NotFound, Refused, Elevate };

struct Case {
  const char* name;
  TOrigin origin;
  std::u16string installedIn;
  TInstallSupport handedOver;
  std::u16string allUsers, perUser;  // empty: no such record
  bool admin;
  Outcome outcome;
  TInstallSupport hive;  // Use, Refused, Elevate
  std::u16string location;
};

TEST(RecordChoice, TheRecordOfTheRightHiveForTheFolderOrNone) {
  const TInstallSupport A = TInstallSupport::AllUser, U = TInstallSupport::ThisUser, B = TInstallSupport::Both;
  const Case cases[] = {
      // The installed Uninstall.exe and its copy: only the record that names their folder.
      {"all-users installation", TOrigin::Installed, kMachine, B, kMachine, u"", true, Outcome::Use, A, kMachine},
      {"a per-user record shadowing it", TOrigin::Installed, kMachine, B, kMachine, kProjects, true, Outcome::Use, A,
       kMachine},
      {"its copy, shadowed the same way", TOrigin::Copy, kMachine, B, kMachine, kProjects, true, Outcome::Use, A,
       kMachine},
      {"a per-user record naming the same folder", TOrigin::Installed, kMachine, B, kMachine, kMachine, true,
       Outcome::Use, A, kMachine},
      {"per-user installation", TOrigin::Installed, kUser, B, u"", kUser, false, Outcome::Use, U, kUser},
      {"per-user beside an all-users one", TOrigin::Copy, kUser, B, kMachine, kUser, false, Outcome::Use, U, kUser},
      {"other spelling of the folder", TOrigin::Installed, u"c:/program files/tavrin software/pelinor desktop", B,
       kMachine, u"", true, Outcome::Use, A, kMachine},
      {"a record changed to another folder", TOrigin::Installed, kUser, B, u"", kProjects, false, Outcome::Refused, U,
       kProjects},
      {"only an all-users record for another folder", TOrigin::Copy, kUser, B, kMachine, u"", true, Outcome::Refused,
       A, kMachine},
      {"no record", TOrigin::Installed, kMachine, B, u"", u"", true, Outcome::NotFound, B, u""},
      // Without administrator rights the installed program restarts itself; nothing else may.
      {"installed, not elevated", TOrigin::Installed, kMachine, B, kMachine, u"", false, Outcome::Elevate, A, kMachine},
      {"copy, not elevated", TOrigin::Copy, kMachine, B, kMachine, u"", false, Outcome::Refused, A, kMachine},
      // An all-users record naming a folder of a user's is refused, whoever asks.
      {"all-users record naming a per-user folder", TOrigin::Installed, kUser, B, kUser, u"", true, Outcome::Refused,
       A, kUser},
      {"the same, not elevated: no restart", TOrigin::Installed, kUser, B, kUser, u"", false, Outcome::Refused, A,
       kUser},
      {"a profile folder moved elsewhere", TOrigin::HandOver, u"", A, u"D:\\Moved\\ann\\Documents\\App\\", u"", true,
       Outcome::Refused, A, u"D:\\Moved\\ann\\Documents\\App\\"},
      // The installer's hand-over: the hive alone.
      {"hand-over for all users", TOrigin::HandOver, u"", A, kMachine, kProjects, true, Outcome::Use, A, kMachine},
      {"hand-over for this user", TOrigin::HandOver, u"", U, kMachine, kUser, true, Outcome::Use, U, kUser},
      {"hand-over to a hive without a record", TOrigin::HandOver, u"", A, u"", kUser, true, Outcome::NotFound, B, u""},
      {"hand-over for all users, not elevated", TOrigin::HandOver, u"", A, kMachine, u"", false, Outcome::Refused, A,
       kMachine},
      // Started from elsewhere: the per-user record first, as ever.
      {"elsewhere, both records", TOrigin::Elsewhere, u"", B, kMachine, kUser, true, Outcome::Use, U, kUser},
      {"elsewhere, all-users only", TOrigin::Elsewhere, u"", B, kMachine, u"", true, Outcome::Use, A, kMachine},
      {"elsewhere, all-users, not elevated", TOrigin::Elsewhere, u"", B, kMachine, u"", false, Outcome::Refused, A,
       kMachine},
      {"elsewhere, none", TOrigin::Elsewhere, u"", B, u"", u"", false, Outcome::NotFound, B, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordQuestion q;
    q.origin = c.origin;
    q.installedIn = c.installedIn;
    q.hive = c.handedOver;
    q.allUsers = TRecordSeen{!c.allUsers.empty(), c.allUsers};
    q.perUser = TRecordSeen{!c.perUser.empty(), c.perUser};
    q.isAdmin = c.admin;
    q.userFolders = kUserFolders;
    const TRecordChoice choice = ChooseRecord(q);
    EXPECT_EQ(choice.found, c.outcome != Outcome::NotFound);
    if (c.outcome == Outcome::NotFound) continue;
    EXPECT_EQ(choice.hive, c.hive);
    EXPECT_EQ(choice.location, c.location);
    EXPECT_EQ(choice.refusal.empty(), c.outcome != Outcome::Refused) << tvr::Utf16ToUtf8(choice.refusal);
    EXPECT_EQ(choice.restartElevated, c.outcome == Outcome::Elevate);
  }
}

TEST(RecordChoice, UnderAFolderMeansTheFolderOrBelowIt) {
  const std::vector<std::u16string> folders = {u"C:\\Users\\", u"D:\\Data"};
  EXPECT_TRUE(uninstaller::UnderAnyOf(u"C:\\Users", folders));
  EXPECT_TRUE(uninstaller::UnderAnyOf(u"c:/users/ann/x\\", folders));
  EXPECT_TRUE(uninstaller::UnderAnyOf(u"D:\\Data\\App", folders));
  EXPECT_FALSE(uninstaller::UnderAnyOf(u"C:\\UsersOther\\App", folders));
  EXPECT_FALSE(uninstaller::UnderAnyOf(u"C:\\Program Files\\App", folders));
  EXPECT_FALSE(uninstaller::UnderAnyOf(u"relative\\App", folders));
  EXPECT_TRUE(uninstaller::UnderAnyOf(u"C:\\Users\\..\\Users\\ann", folders)) << "spelt through ..";
}

}  // namespace
