#include "uninstaller/logic/RecordChoice.h"

#include "setup/logic/InstallPath.h"
#include "system/Text.h"

namespace uninstaller {
namespace {

using setup::TInstallSupport;

TRecordChoice Use(TInstallSupport hive, const TRecordSeen& record) {
  TRecordChoice choice;
  choice.found = true;
  choice.hive = hive;
  choice.location = record.location;
  return choice;
}

bool Names(const TRecordSeen& record, const std::u16string& folder, const setup::TFoldCaseFn& foldCase) {
  return record.exists && setup::SameInstallFolder(record.location, folder, foldCase);
}

TRecordChoice ByFolder(const TRecordQuestion& q) {
  if (Names(q.allUsers, q.installedIn, q.foldCase)) return Use(TInstallSupport::AllUser, q.allUsers);
  if (Names(q.perUser, q.installedIn, q.foldCase)) return Use(TInstallSupport::ThisUser, q.perUser);
  if (!q.allUsers.exists && !q.perUser.exists) return {};
  // A record that names another folder than this uninstaller's is no record of this installation.
  TRecordChoice refused = q.perUser.exists ? Use(TInstallSupport::ThisUser, q.perUser)
                                           : Use(TInstallSupport::AllUser, q.allUsers);
  refused.refusal = u"no uninstall record names the folder this uninstaller was installed in (" + q.installedIn + u")";
  return refused;
}

TRecordChoice Choose(const TRecordQuestion& q) {
  switch (q.origin) {
    case TOrigin::Installed:
    case TOrigin::Copy: return ByFolder(q);
    case TOrigin::HandOver:
      if (q.hive == TInstallSupport::AllUser) return q.allUsers.exists ? Use(q.hive, q.allUsers) : TRecordChoice{};
      if (q.hive == TInstallSupport::ThisUser) return q.perUser.exists ? Use(q.hive, q.perUser) : TRecordChoice{};
      return {};
    case TOrigin::Elsewhere: break;
  }
  if (q.perUser.exists) return Use(TInstallSupport::ThisUser, q.perUser);
  if (q.allUsers.exists) return Use(TInstallSupport::AllUser, q.allUsers);
  return {};
}

}  // namespace

bool UnderAnyOf(const std::u16string& folder, const std::vector<std::u16string>& folders,
                const setup::TFoldCaseFn& foldCase) {
  const auto key = [&foldCase](std::u16string_view path) -> std::u16string {
    const setup::TInstallPath normal = setup::NormalizeInstallPath(path);
    if (!normal.ok()) return {};
    const std::u16string ascii = setup::FolderKeyAscii(normal.path);
    return foldCase ? foldCase(ascii) : ascii;
  };
  const std::u16string target = key(folder);
  if (target.empty()) return false;
  for (const std::u16string& entry : folders) {
    const std::u16string guarded = key(entry);
    if (!guarded.empty() && (target == guarded || tvr::StartsWith(target, guarded + u"\\"))) return true;
  }
  return false;
}

TRecordChoice ChooseRecord(const TRecordQuestion& question) {
  TRecordChoice choice = Choose(question);
  if (!choice.found || !choice.refusal.empty() || choice.hive != TInstallSupport::AllUser) return choice;
  // What every user's programs can change is no place an administrator's run removes from.
  if (UnderAnyOf(choice.location, question.userFolders, question.foldCase)) {
    choice.refusal = u"the all-users uninstall record names a folder of a user's (" + choice.location + u")";
    return choice;
  }
  if (question.isAdmin) return choice;
  if (question.origin == TOrigin::Installed) {
    choice.restartElevated = true;
  } else {
    // Only the installed uninstaller, in a folder no user can change, is ever started elevated.
    choice.refusal = u"removing an installation for all users needs administrator rights: run its own Uninstall.exe";
  }
  return choice;
}

}  // namespace uninstaller
