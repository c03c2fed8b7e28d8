#include "ui/logic/DialogTypes.h"

namespace vexa {

TButtonLabelsArray DialogButtonLabels = {u"Yes",   u"No",  u"OK",        u"Cancel",     u"Abort", u"Retry",
                                         u"Ignore", u"All", u"No to All", u"Yes to All", u"Help",  u"Close"};

const std::array<const char16_t*, MsgDlgBtnCount> DialogButtonKeys = {
    u"button_yes",    u"button_no",  u"button_ok",        u"button_cancel",     u"button_abort", u"button_retry",
    u"button_ignore", u"button_all", u"button_no_to_all", u"button_yes_to_all", u"button_help",  u"button_close"};

TModalResult ModalResultForTag(int tag) {
  static constexpr TModalResult results[MsgDlgBtnCount] = {mrYes,   mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                                            mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrHelp,  mrClose};
  if (tag < 0 || tag >= MsgDlgBtnCount) return mrNone;
  return results[tag];
}

TMsgDlgButtons HighlightedButtons(TMsgDlgButtons buttons, TMsgDlgButtons explicitHighlight) {
  if (!explicitHighlight.Empty()) return explicitHighlight;
  for (TMsgDlgBtn candidate : {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbAll,
                               TMsgDlgBtn::mbYesToAll}) {
    if (buttons.Contains(candidate)) return TMsgDlgButtons{candidate};
  }
  return {};
}

std::vector<ModalButtonPlan> PlanModalButtons(TMsgDlgButtons buttons, TMsgDlgButtons explicitHighlight,
                                              const TButtonLabelsArray& labels) {
  const TMsgDlgButtons highlighted = HighlightedButtons(buttons, explicitHighlight);
  std::vector<ModalButtonPlan> plan;
  // Bits 12 to 15 name no platform button; they get no caption.
  for (int n = 0; n < 16; ++n) {
    if (!buttons.ContainsOrdinal(n)) continue;
    ModalButtonPlan b;
    b.tag = n;
    if (n < MsgDlgBtnCount) b.text = labels[n];
    b.highlight = highlighted.ContainsOrdinal(n);
    plan.push_back(std::move(b));
  }
  return plan;
}

ModalKeyButtons PlanModalKeys(const std::vector<ModalButtonPlan>& plan) {
  ModalKeyButtons keys;
  const auto find = [&plan](TMsgDlgBtn button) {
    for (size_t i = 0; i < plan.size(); ++i) {
      if (plan[i].tag == static_cast<int>(button)) return static_cast<int>(i);
    }
    return -1;
  };
  for (size_t i = 0; i < plan.size() && keys.enter < 0; ++i) {
    if (plan[i].highlight) keys.enter = static_cast<int>(i);
  }
  for (TMsgDlgBtn b : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbClose}) {
    if (keys.escape < 0) keys.escape = find(b);
  }
  if (keys.escape < 0 && plan.size() == 1) keys.escape = 0;
  return keys;
}

}  // namespace vexa
