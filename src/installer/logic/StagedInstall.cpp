#include "installer/logic/StagedInstall.h"

#include <algorithm>

#include "system/Text.h"

namespace installer {
namespace {

constexpr std::u16string_view kStagingTag = u".new-";
constexpr std::u16string_view kAsideTag = u".old-";

std::u16string Beside(std::u16string_view installFolder, std::u16string_view tag, std::u16string_view token) {
  return tvr::ExcludeTrailingPathDelimiter(installFolder) + std::u16string(tag) + std::u16string(token);
}

std::u16string Fold(std::u16string_view text, const setup::TFoldCaseFn& foldCase) {
  return foldCase ? foldCase(text) : tvr::UpperAscii(text);
}

bool IsTokenCharacter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

bool OursOrEmpty(setup::TFolderHolds holds) {
  return holds == setup::TFolderHolds::OurInstallation || holds == setup::TFolderHolds::NoEntries;
}

// A folder that is only in our hands: ours, not used by a live run.
bool Dead(const TLeftover& leftover) { return !leftover.ownerAlive && OursOrEmpty(leftover.holds); }

}  // namespace

std::u16string StagingFolderFor(std::u16string_view installFolder, std::u16string_view token) {
  return Beside(installFolder, kStagingTag, token);
}

std::u16string AsideFolderFor(std::u16string_view installFolder, std::u16string_view token) {
  return Beside(installFolder, kAsideTag, token);
}

std::optional<TLeftoverName> ParseLeftoverName(std::u16string_view name, std::u16string_view installName,
                                               const setup::TFoldCaseFn& foldCase) {
  const size_t tagged = installName.size() + kStagingTag.size();
  if (installName.empty() || name.size() != tagged + kRunTokenLength) return std::nullopt;
  if (Fold(name.substr(0, installName.size()), foldCase) != Fold(installName, foldCase)) return std::nullopt;
  const std::u16string_view tag = name.substr(installName.size(), kStagingTag.size());
  const std::u16string_view token = name.substr(tagged);
  if (!std::all_of(token.begin(), token.end(), IsTokenCharacter)) return std::nullopt;
  if (tag == kStagingTag) return TLeftoverName{TLeftoverKind::Staging, std::u16string(token)};
  if (tag == kAsideTag) return TLeftoverName{TLeftoverKind::Aside, std::u16string(token)};
  return std::nullopt;
}

std::vector<TRecoveryStep> PlanRecovery(setup::TFolderHolds installFolder, const std::vector<TLeftover>& leftovers) {
  std::vector<TRecoveryStep> steps;
  // The previous installation to put back: the newest dead aside folder that holds ours, when
  // the install folder is gone (or only an empty folder stands there).
  const TLeftover* restore = nullptr;
  if (installFolder == setup::TFolderHolds::Nothing || installFolder == setup::TFolderHolds::NoEntries) {
    for (const TLeftover& leftover : leftovers) {
      if (leftover.kind != TLeftoverKind::Aside || !Dead(leftover) ||
          leftover.holds != setup::TFolderHolds::OurInstallation) {
        continue;
      }
      if (!restore || leftover.stamp > restore->stamp) restore = &leftover;
    }
  }
  if (restore) {
    if (installFolder == setup::TFolderHolds::NoEntries)
      steps.push_back({TRecoveryAction::RemoveEmptyInstallFolder, {}, {}});
    steps.push_back({TRecoveryAction::RenameBack, restore->path, {}});
  }
  for (const TLeftover& leftover : leftovers) {
    if (&leftover == restore) continue;
    if (leftover.holds == setup::TFolderHolds::Nothing) continue;  // gone meanwhile
    if (leftover.ownerAlive) {
      steps.push_back({TRecoveryAction::Keep, leftover.path, u"another installer is using it"});
    } else if (!OursOrEmpty(leftover.holds)) {
      steps.push_back({TRecoveryAction::Keep, leftover.path, u"it does not hold our installation"});
    } else if (leftover.kind == TLeftoverKind::Aside && leftover.holds == setup::TFolderHolds::OurInstallation &&
               installFolder == setup::TFolderHolds::SomethingElse) {
      // The only working copy of the application: never removed while the folder it came from
      // holds something we cannot replace.
      steps.push_back({TRecoveryAction::Keep, leftover.path, u"the install folder holds something else"});
    } else {
      steps.push_back({TRecoveryAction::Remove, leftover.path, {}});
    }
  }
  return steps;
}

namespace {

// What the install folder holds when a new installation may replace it; nothing (and a console
// line) when it may not. Held files are looked for only when asked (a walk that opens every file).
std::optional<setup::TFolderHolds> ReplaceableHolds(const std::u16string& installFolder, TSwitchOps& ops,
                                                    bool lookForHeld) {
  const std::u16string refused = ops.WhyRefused(installFolder);
  if (!refused.empty()) {
    ops.Log(u"(!) Cannot install into " + installFolder + u": " + refused);
    return std::nullopt;
  }
  const setup::TFolderVerdict verdict = ops.Check(installFolder);
  if (verdict.holds == setup::TFolderHolds::SomethingElse) {
    ops.Log(u"(!) Cannot install into " + installFolder + u": " + verdict.why);
    return std::nullopt;
  }
  if (lookForHeld && verdict.holds == setup::TFolderHolds::OurInstallation) {
    const std::u16string held = ops.FileInUse(installFolder);
    if (!held.empty()) {
      ops.Log(u"(!) A file of the installed version is in use: " + held);
      return std::nullopt;
    }
  }
  return verdict.holds;
}

}  // namespace

bool CanReplaceInstallFolder(const std::u16string& installFolder, TSwitchOps& ops) {
  return ReplaceableHolds(installFolder, ops, true).has_value();
}

TSwitchResult SwitchIn(const std::u16string& installFolder, const std::u16string& staging, const std::u16string& aside,
                       TSwitchOps& ops) {
  TSwitchResult result;
  const std::optional<setup::TFolderHolds> holds = ReplaceableHolds(installFolder, ops, false);
  if (!holds) return result;
  const bool previous = *holds != setup::TFolderHolds::Nothing;
  std::u16string why;
  if (previous && !ops.Rename(installFolder, aside, why)) {
    // Windows refuses to move a folder while a file in it is open: name that file if it can be found.
    const std::u16string held = ops.FileInUse(installFolder);
    ops.Log(held.empty() ? u"(!) Cannot move the installed version aside: " + why
                         : u"(!) A file of the installed version is in use: " + held);
    return result;
  }
  if (!ops.Rename(staging, installFolder, why)) {
    ops.Log(u"(!) Cannot put the new version in place: " + why);
    std::u16string backWhy;
    if (previous && !ops.Rename(aside, installFolder, backWhy)) {
      ops.Log(u"(!) The installed version stays at " + aside + u" until the next run puts it back: " + backWhy);
    }
    return result;
  }
  result.switched = true;
  result.createdFolder = !previous;
  if (previous) result.aside = aside;
  return result;
}

std::u16string AsideLeftLine(const std::u16string& aside, const std::u16string& left) {
  // The new version is complete and in place; what is left is only the old copy.
  return u"(!) The previous version's folder is left at " + aside + u" (cannot delete " + left +
         u"); the next run removes it.";
}

std::u16string StagedTarget(const std::u16string& target, const std::u16string& installFolder,
                            const std::u16string& staging, const setup::TFoldCaseFn& foldCase) {
  const std::u16string folder = tvr::IncludeTrailingPathDelimiter(installFolder);
  if (staging.empty() || installFolder.empty() || target.size() <= folder.size() || Fold(target.substr(0, folder.size()), foldCase) != Fold(folder, foldCase)) {
    return target;
  }
  return tvr::IncludeTrailingPathDelimiter(staging) + target.substr(folder.size());
}

uint64_t RequiredInstallBytes(const std::vector<uint64_t>& fileSizes, size_t folderCount, uint64_t clusterSize) {
  const uint64_t cluster = std::max<uint64_t>(clusterSize, 1);
  const auto whole = [cluster](uint64_t bytes) { return (bytes + cluster - 1) / cluster * cluster; };
  uint64_t bytes = 0;
  // The manifest holds a line of about this length per file.
  uint64_t manifest = 1024;
  for (const uint64_t size : fileSizes) {
    bytes += whole(size);
    manifest += 300;
  }
  bytes += whole(manifest) + static_cast<uint64_t>(folderCount + 1) * cluster;
  // File-system records, and whatever else writes to the volume meanwhile.
  constexpr uint64_t kMargin = 4ull << 20;
  return bytes + bytes / 64 + kMargin;
}

std::u16string DiskSpaceLine(uint64_t needed, uint64_t available) {
  constexpr uint64_t kMB = 1ull << 20;
  return u"(!) Not enough disk space: " + tvr::IntToText(static_cast<long long>((needed + kMB - 1) / kMB)) +
         u" MB needed, " + tvr::IntToText(static_cast<long long>(available / kMB)) + u" MB free";
}

}  // namespace installer
