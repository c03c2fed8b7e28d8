#pragma once
// The frame both wizard windows share: title strip and side pictures, pages stacked in one
// container and selected by Tag, the button strip, the page slide, window dragging by the
// pictures and the language menu that restarts the program in another language.
//
// Every page is an "FXLayout" whose window text is its name ("Page_Welcome"), so tests can tell
// which page shows.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "setup/logic/StepTicks.h"
#include "ui/AnimationComponent.h"
#include "ui/Button.h"
#include "ui/Forms.h"
#include "ui/IconView.h"
#include "ui/Image.h"
#include "ui/Layouts.h"
#include "ui/Lists.h"
#include "ui/MainThread.h"
#include "ui/PopupMenu.h"
#include "ui/Progress.h"
#include "ui/TextBox.h"

namespace setup {

// The buttons of the strip beyond Next and the language button.
struct TFrameButtons {
  bool info = true;      // Navigation_Info, left
  bool previous = true;  // Navigation_Previous, beside Next
};

// The running-processes page: the list of names and the button that ends them.
struct TProcessesPage {
  vexa::FXLayout* page = nullptr;
  vexa::FXTextBox* heading = nullptr;
  vexa::FXTextBox* text = nullptr;
  vexa::FXLinearStringsList* names = nullptr;
  vexa::FXTextBox* waiting = nullptr;  // why Next waits, after Next while programs still run
  vexa::FXButton* terminate = nullptr;
};

// The page that shows the steps running, the same in both programs: the status line, one caption
// per step with a mark under the step that runs, the plain words of its work, the bar, and the
// percentage with a count.
struct TProgressPage {
  vexa::FXLayout* page = nullptr;
  vexa::FXTextBox* status = nullptr;  // "installing_title", or the waiting text
  std::vector<vexa::FXTextBox*> steps;
  vexa::FXLayout* marker = nullptr;  // window text "Step_Marker"
  vexa::FXTextBox* work = nullptr;   // "installing_work_s<k>" of the step that runs
  vexa::FXProgress* bar = nullptr;
  vexa::FXTextBox* detail = nullptr;  // "42 % · Step 3 of 5", or the data written
};

// The error page: what failed and what to do, the code, and the run's log with a button that
// opens it.
struct TErrorPage {
  vexa::FXLayout* page = nullptr;
  vexa::FXTextBox* advice = nullptr;
  vexa::FXTextBox* code = nullptr;  // ctrl_text_error: the code alone
  vexa::FXTextBox* logLabel = nullptr;
  vexa::FXTextBox* log = nullptr;  // the log's full path (a long one drawn shortened)
  vexa::FXButton* openLog = nullptr;
  // The page's buttons, Open log first, in one column under the values (AddErrorAction).
  std::vector<vexa::FXButton*> actions;
};

// The Tag of each navigation button, which OnNavigate's sender carries.
inline constexpr int64_t kPreviousTag = 1;
inline constexpr int64_t kNextTag = 2;

class TWizardFrame : public vexa::FXForm {
 public:
  // Client area 734 x 436, centred on the screen; caption is the window text (not drawn).
  explicit TWizardFrame(const std::u16string& caption, TFrameButtons buttons = {});
  ~TWizardFrame() override;

  vexa::CImage* Image1 = nullptr;  // title strip picture, 200 x 40
  vexa::CImage* Image2 = nullptr;  // side picture, 200 px wide
  vexa::FXLayout* Main_Container = nullptr;
  vexa::FXLayout* Panels_Container = nullptr;
  vexa::FXLayout* Buttons_Container = nullptr;
  vexa::FXButton* Navigation_Info = nullptr;      // null without TFrameButtons::info
  vexa::FXButton* FXButton2 = nullptr;            // language
  vexa::FXButton* Navigation_Previous = nullptr;  // kPreviousTag; null without TFrameButtons::previous
  vexa::FXButton* Navigation_Next = nullptr;      // kNextTag
  vexa::FXButton* Navigation_Cancel = nullptr;    // right of Next; asks the owner's close question
  vexa::FXPopupMenu PickLang;
  vexa::FXIntAnim PanelAnimate;

  // Whether the page on screen lets Next be pressed now (asked after each slide and by
  // UpdateNext); unset: always.
  std::function<bool()> NextAllowed;
  void UpdateNext();
  // The Next and Previous buttons: sender's Tag is kPreviousTag or kNextTag.
  std::function<void(vexa::FXControl* sender)> OnNavigate;
  // A language was chosen in the menu: its two-letter code. The owner restarts the program.
  std::function<void(const std::u16string& code)> OnLanguageChosen;
  // A tick of a timer started with StartTimer (ids from kFrameTimerBase up).
  static constexpr UINT_PTR kFrameTimerBase = 0x7A00;
  std::function<void(UINT_PTR id)> OnTimer;

  vexa::FXLayout* AddPage(uint8_t tag, const std::u16string& name);
  vexa::FXLayout* FindPage(int64_t tag) const;

  // Page contents in the common look.
  vexa::FXIconView* AddTitleIcon(vexa::FXControl* page, const std::u16string& glyphs, int top = 8);
  vexa::FXTextBox* AddHeading(vexa::FXControl* page, const std::u16string& text, int left, int top);
  vexa::FXTextBox* AddParagraph(vexa::FXControl* page, const std::u16string& text, int top, int height);
  // Icon and heading in the title line, a paragraph below them; returns the icon.
  vexa::FXIconView* AddPageHeader(vexa::FXControl* page, const std::u16string& glyphs, const std::u16string& title,
                                  const std::u16string& text, int textHeight);
  // The action button at the bottom of a page: 323 x 35, 100 px from the sides, 50 above the bottom.
  vexa::FXButton* AddPageButton(vexa::FXControl* page, const std::u16string& text, const std::u16string& glyph);
  // The page that lists the application's running programs (of the watched executable names),
  // with "Terminate All" at its bottom.
  TProcessesPage AddProcessesPage(uint8_t tag, std::function<std::vector<std::u16string>()> watched);
  // The progress page of stepCount steps (captions "[[mainui@installing_s<k>]]"), under the
  // icon glyph.
  TProgressPage AddProgressPage(uint8_t tag, const std::u16string& name, const std::u16string& glyph, int stepCount);
  // Marks step (1 to the count; another value marks none) and names its work.
  void MarkStep(int step);
  // The bar at value (0 to 100), and the percentage with the count below it: the data written
  // when a step tells it (bytes done of total), else the step's number.
  void ShowProgress(double value, int step, uint64_t bytesDone = 0, uint64_t bytesTotal = 0);
  // The error page under the heading "[[mainui@error_title]]"; its texts come from ShowError.
  TErrorPage AddErrorPage(uint8_t tag);
  // A button of the error page below the ones before it, as wide as they are.
  vexa::FXButton* AddErrorAction(const std::u16string& text, const std::u16string& glyph);
  // Fills the error page: the sentence of the code (ErrorAdviceKey, or adviceKey when given),
  // the code, and the log (its rows hidden when the run has none).
  void ShowError(const std::u16string& code, std::u16string_view adviceKey = {});
  // "Terminate All": asks first, then asks the programs to close (WM_CLOSE to their windows, so
  // they can save), ends what still runs after the wait and shows the list again. The wait runs
  // on a worker, so the window stays responsive.
  void Navigation_TerminateClick();
  // The running-programs page for the programs running now: their names under the heading that
  // asks to close them, and why Next waits (shown after a Next that stayed, kept over a refresh);
  // none left, a heading and text that say so and that Next goes on.
  enum class TWaitNote : uint8_t { Hide, Show, Keep };
  void ShowRunningPrograms(const std::vector<std::u16string>& names, TWaitNote note);

  // Makes the page with the tag current: hides every page but it and the current one, slides it
  // in. Drawing is frozen meanwhile. Tag 0 does nothing.
  void SwitchToPage(uint8_t tag, uint8_t currentPage);
  void SlideInPage(vexa::FXControl* newPage, vexa::FXControl* oldPage);
  // Gives the page's first control the focus (else Next, else the page).
  void FocusPage(vexa::FXControl* page);
  // The questions before leaving early, naming the product: quitting before the steps (question
  // icon) and stopping them (warning icon). No, the safe answer, is the default; true for Yes.
  static bool ConfirmQuit(std::u16string_view product);
  static bool ConfirmStop(std::u16string_view product);
  // Whether a step timer's step is running now (a close waits for it).
  bool StepRunning() const { return ticking_; }
  void SetNavigation(bool language, bool previous, bool next, bool cancel, const std::u16string& nextCaption);

  // Resolves every "[[page@key]]" text and hint of the window's controls.
  void TranslateForm();
  // Title strip and side pictures for the theme in force.
  void LoadPictures();
  // Lets the system drag the window (mouse down on the pictures).
  void DoMoveOnHold();

  // What a step timer's tick needs from its window.
  struct TStepTimer {
    int* stepIndex;
    int stepCount;
    std::function<bool()> appIsRunning;
    std::function<bool()> hasError;
    std::function<void()> finish;
    std::function<void(int step)> runStep;
  };
  // One tick on the progress page: the waiting text while the application runs before the first
  // step, else the finish when due, and the step whose turn it is, marked while it runs; the bar
  // reaches each step's end before the next tick (the last one's, 100, before the result page).
  void StepTimerTick(const TStepTimer& timer);

  void StartTimer(UINT_PTR id, UINT milliseconds);
  void StopTimer(UINT_PTR id);

  void PickLangBeforePopup(vexa::FXPopupMenu* sender, bool& canPopup, POINT& point);
  void LanguageItemClick(vexa::FXPopupItem* item);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  bool ticking_ = false;
  bool closeAfterStep_ = false;
  TProcessesPage processes_;
  TErrorPage error_;
  // The error page's controls below its sentence, with their places for a sentence of four lines.
  std::vector<std::pair<vexa::FXControl*, int>> errorBelow_;
  TProgressPage progress_;
  int bytesStep_ = 0;  // the step that told its data written, and the figures
  uint64_t bytesDone_ = 0;
  uint64_t bytesTotal_ = 0;
  std::function<std::vector<std::u16string>()> watched_;
  vexa::FXMainThreadBridge bridge_;
  vexa::FXWorker closer_;  // after bridge_: it is stopped before the bridge goes
  void PanelAnimateStart();
  void PanelAnimateFinish();
};

// Resolves every "[[page@key]]" window text and hint below root (root included) through the
// process-wide language manager; nothing happens before start-up created one.
void TranslateControlTree(vexa::FXControl* root);

// The windows draw their glyphs with "Segoe Fluent Icons"; the copy carried inside (RCDATA
// "font_segoe") serves when the system has none, else the system's symbols do.
void LoadIconFont();

// The user-interface font for the language chosen at start-up (Japanese and Chinese get a face
// that has their script).
void SelectLanguageFont();

// The bytes of an RCDATA resource of this program; empty when it has none.
std::vector<uint8_t> ResourceData(const std::u16string& name);

}  // namespace setup
