#pragma once
// Buttons, results and captions of the message dialogs. Portable so that decision logic of the
// windows can name buttons and results without the toolkit.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

// Ordinal = the button's Tag = its slot in the caption table.
enum class TMsgDlgBtn : uint8_t {
  mbYes = 0,
  mbNo = 1,
  mbOK = 2,
  mbCancel = 3,
  mbAbort = 4,
  mbRetry = 5,
  mbIgnore = 6,
  mbAll = 7,
  mbNoToAll = 8,
  mbYesToAll = 9,
  mbHelp = 10,
  mbClose = 11,
};

inline constexpr int MsgDlgBtnCount = 12;

// A set of buttons: bit n stands for ordinal n.
class TMsgDlgButtons {
 public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) mask_ |= Bit(static_cast<int>(b));
  }
  static constexpr TMsgDlgButtons FromMask(uint16_t mask) {
    TMsgDlgButtons s;
    s.mask_ = mask;
    return s;
  }
  constexpr uint16_t Mask() const { return mask_; }
  constexpr bool Contains(TMsgDlgBtn b) const { return ContainsOrdinal(static_cast<int>(b)); }
  constexpr bool ContainsOrdinal(int n) const { return n >= 0 && n < 16 && (mask_ & Bit(n)) != 0; }
  constexpr bool Empty() const { return mask_ == 0; }
  constexpr bool operator==(const TMsgDlgButtons&) const = default;

 private:
  static constexpr uint16_t Bit(int n) { return static_cast<uint16_t>(1u << n); }
  uint16_t mask_ = 0;
};

// Results of a modal dialog (TModalResult).
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

// The result a clicked button Tag stands for; any other Tag gives mrNone.
TModalResult ModalResultForTag(int tag);

using TButtonLabelsArray = std::array<std::u16string, MsgDlgBtnCount>;

// Process-wide captions, English until the program fills them from the "DIALOGS" page.
extern TButtonLabelsArray DialogButtonLabels;
// Key of each slot on the "DIALOGS" page.
extern const std::array<const char16_t*, MsgDlgBtnCount> DialogButtonKeys;
// Overwrites every slot with translate(key) of its key.
template <typename Translate>
void FillDialogButtonLabels(Translate&& translate) {
  for (int i = 0; i < MsgDlgBtnCount; ++i) DialogButtonLabels[i] = translate(std::u16string(DialogButtonKeys[i]));
}

// Which buttons are drawn as accent buttons: the explicit set when given, else the first of
// Yes, OK, Retry, All, YesToAll that the dialog has, else none.
TMsgDlgButtons HighlightedButtons(TMsgDlgButtons buttons, TMsgDlgButtons explicitHighlight);

// One button of a message dialog's strip, in creation order.
struct ModalButtonPlan {
  int tag = 0;  // the TMsgDlgBtn ordinal
  std::u16string text;
  bool highlight = false;
};
// The buttons of a message dialog in ascending ordinal order.
std::vector<ModalButtonPlan> PlanModalButtons(TMsgDlgButtons buttons, TMsgDlgButtons explicitHighlight,
                                              const TButtonLabelsArray& labels);

// The buttons Enter and Escape press, as indices into the plan (-1: none). Enter presses the
// highlighted button; Escape presses Cancel, else No, else Close, else the only button.
struct ModalKeyButtons {
  int enter = -1;
  int escape = -1;
};
ModalKeyButtons PlanModalKeys(const std::vector<ModalButtonPlan>& plan);

}  // namespace vexa
