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
      {.name = "all-users installation", .origin = TOrigin::Installed, .installedIn = kMachine, .handedOver = B,
       .allUsers = kMachine, .admin = true, .outcome = Outcome::Use, .hive = A, .location = kMachine},
      {.name = "a per-user record shadowing it", .origin = TOrigin::Installed, .installedIn = kMachine, .handedOver = B,
       .allUsers = kMachine, .perUser = kProjects, .admin = true, .outcome = Outcome::Use, .hive = A,
       .location = kMachine},
      {.name = "its copy, shadowed the same way", .origin = TOrigin::Copy, .installedIn = kMachine, .handedOver = B,
       .allUsers = kMachine, .perUser = kProjects, .admin = true, .outcome = Outcome::Use, .hive = A,
       .location = kMachine},
      {.name = "a per-user record naming the same folder", .origin = TOrigin::Installed, .installedIn = kMachine,
       .handedOver = B, .allUsers = kMachine, .perUser = kMachine, .admin = true, .outcome = Outcome::Use, .hive = A,
       .location = kMachine},
      {.name = "per-user installation", .origin = TOrigin::Installed, .installedIn = kUser, .handedOver = B,
       .perUser = kUser, .admin = false, .outcome = Outcome::Use, .hive = U, .location = kUser},
      {.name = "per-user beside an all-users one", .origin = TOrigin::Copy, .installedIn = kUser, .handedOver = B,
       .allUsers = kMachine, .perUser = kUser, .admin = false, .outcome = Outcome::Use, .hive = U, .location = kUser},
      {.name = "other spelling of the folder", .origin = TOrigin::Installed,
       .installedIn = u"c:/program files/tavrin software/pelinor desktop", .handedOver = B, .allUsers = kMachine,
       .admin = true, .outcome = Outcome::Use, .hive = A, .location = kMachine},
      {.name = "a record changed to another folder", .origin = TOrigin::Installed, .installedIn = kUser,
       .handedOver = B, .perUser = kProjects, .admin = false, .outcome = Outcome::Refused, .hive = U,
       .location = kProjects},
      {.name = "only an all-users record for another folder", .origin = TOrigin::Copy, .installedIn = kUser,
       .handedOver = B, .allUsers = kMachine, .admin = true, .outcome = Outcome::Refused, .hive = A,
       .location = kMachine},
      {.name = "no record", .origin = TOrigin::Installed, .installedIn = kMachine, .handedOver = B, .admin = true,
       .outcome = Outcome::NotFound, .hive = B},
      // Without administrator rights the installed program restarts itself; nothing else may.
      {.name = "installed, not elevated", .origin = TOrigin::Installed, .installedIn = kMachine, .handedOver = B,
       .allUsers = kMachine, .admin = false, .outcome = Outcome::Elevate, .hive = A, .location = kMachine},
      {.name = "copy, not elevated", .origin = TOrigin::Copy, .installedIn = kMachine, .handedOver = B,
       .allUsers = kMachine, .admin = false, .outcome = Outcome::Refused, .hive = A, .location = kMachine},
      // An all-users record naming a folder of a user's is refused, whoever asks.
      {.name = "all-users record naming a per-user folder", .origin = TOrigin::Installed, .installedIn = kUser,
       .handedOver = B, .allUsers = kUser, .admin = true, .outcome = Outcome::Refused, .hive = A, .location = kUser},
      {.name = "the same, not elevated: no restart", .origin = TOrigin::Installed, .installedIn = kUser,
       .handedOver = B, .allUsers = kUser, .admin = false, .outcome = Outcome::Refused, .hive = A, .location = kUser},
      {.name = "a profile folder moved elsewhere", .origin = TOrigin::HandOver, .handedOver = A,
       .allUsers = u"D:\\Moved\\ann\\Documents\\App\\", .admin = true, .outcome = Outcome::Refused, .hive = A,
       .location = u"D:\\Moved\\ann\\Documents\\App\\"},
      // The installer's hand-over: the hive alone.
      {.name = "hand-over for all users", .origin = TOrigin::HandOver, .handedOver = A, .allUsers = kMachine,
       .perUser = kProjects, .admin = true, .outcome = Outcome::Use, .hive = A, .location = kMachine},
      {.name = "hand-over for this user", .origin = TOrigin::HandOver, .handedOver = U, .allUsers = kMachine,
       .perUser = kUser, .admin = true, .outcome = Outcome::Use, .hive = U, .location = kUser},
      {.name = "hand-over to a hive without a record", .origin = TOrigin::HandOver, .handedOver = A, .perUser = kUser,
       .admin = true, .outcome = Outcome::NotFound, .hive = B},
      {.name = "hand-over for all users, not elevated", .origin = TOrigin::HandOver, .handedOver = A,
       .allUsers = kMachine, .admin = false, .outcome = Outcome::Refused, .hive = A, .location = kMachine},
      // Started from elsewhere: the per-user record first, as ever.
      {.name = "elsewhere, both records", .origin = TOrigin::Elsewhere, .handedOver = B, .allUsers = kMachine,
       .perUser = kUser, .admin = true, .outcome = Outcome::Use, .hive = U, .location = kUser},
      {.name = "elsewhere, all-users only", .origin = TOrigin::Elsewhere, .handedOver = B, .allUsers = kMachine,
       .admin = true, .outcome = Outcome::Use, .hive = A, .location = kMachine},
      {.name = "elsewhere, all-users, not elevated", .origin = TOrigin::Elsewhere, .handedOver = B,
       .allUsers = kMachine, .admin = false, .outcome = Outcome::Refused, .hive = A, .location = kMachine},
      {.name = "elsewhere, none", .origin = TOrigin::Elsewhere, .handedOver = B, .admin = false,
       .outcome = Outcome::NotFound, .hive = B},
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
