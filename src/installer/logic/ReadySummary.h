#pragma once
// What the ready page tells before Install: the folder, for whom, the shortcuts and the space,
// each as a label and a value in the wizard's language.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/logic/AppInfo.h"

namespace installer {

// What the install that follows will do, as far as the summary tells it.
struct TReadyFacts {
  std::u16string folder;
  TInstallPick pick = TInstallPick::Unset;
  bool desktop = false;
  bool startMenu = false;  // a Start menu shortcut, or the Start menu entry of the app registration
  uint64_t neededBytes = 0;
};

// The facts of the settings as the wizard left them; the install makes exactly these shortcuts.
TReadyFacts ReadyFactsOf(const TAppInfo& app, uint64_t neededBytes);

struct TReadyRow {
  std::u16string label;
  std::u16string value;
};

// Folder, for whom (left out while the kind is not chosen), shortcuts, space; text gives the
// translation of a key of page "mainui".
std::vector<TReadyRow> ReadySummaryRows(const TReadyFacts& facts,
                                        const std::function<std::u16string(std::u16string_view key)>& text);

// Whole megabytes, rounded up so that the figure is never less than what is needed: "153".
std::u16string WholeMegabytes(uint64_t bytes);

}  // namespace installer
