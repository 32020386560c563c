/*
 * A dialog for picking a level of a map set, either for the designer or, in practice mode, to play
 * or to watch its solution. Browser holds the thumbnail pages and the selection: clicks toggle it,
 * and Select, Enter or a double click copy it into SelectedLevel and close with OK. The overlay
 * handlers filter input. While a solution is watched, any key or press stops it, and the release
 * that ends a stopping press or a double click is swallowed so it is not handled again.
 */
#include "design/SelectLevel.h"

#include "engine/Errors.h"
#include "engine/Global.h"
#include "engine/Host.h"
#include "dialogs/Notice.h"

namespace {
constexpr std::uint16_t vkReturn = 13, vkEscape = 27, vkPrior = 33, vkNext = 34, vkW = 87;
constexpr int kPagesPerScroll = 4;  // the page pictures the index shows at once
}  // namespace

TfrmSelectLevel::TfrmSelectLevel(TWindow& host, TMode mode)
    : TForm(host, mode == kPractise ? "Practise a Level" : "Select Level Map", 640, 480), Mode(mode), Browser(*this) {
  Background = LoadFormPicture(mode == kPractise ? "PractiseLevel.png" : "SelectLevel.png");
  // Slots 1 to kLevelsPerPage are wired; each click passes the thumbnail's Tag.
  for (int k = 1; k <= kLevelsPerPage; ++k)
    Browser.Slots[static_cast<size_t>(k)].Thumb->OnClick = [this](TThumbnail& t) { ThumbnailClick(t.Tag); };
  const TBitmap lit = LoadFormPicture("RoundLit.png");
  pbSelect = &AddButton(
      20, 430, lit, [this] { pbSelectClick(); }, 1);
  pbSelect->Name = "pbSelect";
  if (mode == kPractise) {
    // In practice mode the same button is named pbPlay; Watch takes x 70, which moves Cancel to
    // 120.
    pbSelect->Name = "pbPlay";
    pbWatch = &AddButton(
        70, 430, lit, [this] { pbWatchClick(); }, 2);
    pbWatch->Name = "pbWatch";
  }
  pbCancel = &AddButton(
      mode == kPractise ? 120 : 70, 430, lit, [this] { pbCancelClick(); }, 3);
  pbCancel->Name = "pbCancel";
  OnKeyDown = [this](const TKeyEvent& e) {
    switch (e.Key) {
      case vkEscape: pbCancelClick(); break;
      case vkReturn: pbSelectClick(); break;
      case vkPrior: Browser.ScrollPages(-kPagesPerScroll); break;
      case vkNext: Browser.ScrollPages(kPagesPerScroll); break;
      case vkW:
        if (Mode == kPractise) pbWatchClick();
        break;
      default:
        // The arrows, Home and End choose the level.
        if (const int t = Browser.KeyTarget(e.Key); t > 0) Browser.SelectLevel(t);
        break;
    }
  };
}

void TfrmSelectLevel::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  // Reset on every show, so an earlier choice never carries over.
  SelectedLevel = 0;
  try {
    Browser.Open(MapSetName);
  } catch (const EInOutError& e) {
    // An unreadable set: the panes stay empty and Select is refused.
    Host().ShowMessage(e.what());
  }
}

void TfrmSelectLevel::ThumbnailClick(int tag) {
  if (tag > 0) Browser.ToggleSelection(tag);
}

void TfrmSelectLevel::ThumbnailDblClick() {
  if (Browser.Selection <= 0) return;
  SelectedLevel = Browser.Selection;
  Close(mrOk);
}

void TfrmSelectLevel::pbSelectClick() {
  if (Browser.Selection <= 0) {
    Host().PlaySound(sndIllegalAction);
    return;
  }
  Host().PlaySound(sndButtonClick);
  SelectedLevel = Browser.Selection;
  Close(mrOk);
}

void TfrmSelectLevel::pbCancelClick() {
  Host().PlaySound(sndButtonClick);
  SelectedLevel = 0;
  Close(mrCancel);
}

void TfrmSelectLevel::pbWatchClick() {
  // Refused when nothing is selected, no handler is set, or a watch is already running; OnWatch
  // returns only when the watch ends.
  if (Browser.Selection <= 0 || !OnWatch || watching_) {
    Host().PlaySound(sndIllegalAction);
    return;
  }
  Host().PlaySound(sndButtonClick);
  watching_ = true;
  SetHidden(true);
  // The destructor of TBack clears watching_ and shows the picker again when OnWatch returns or
  // throws.
  struct TBack {
    TfrmSelectLevel& form;
    ~TBack() {
      form.watching_ = false;
      form.SetHidden(false);
    }
  } back{*this};
  OnWatch(Browser.Selection);
}

void TfrmSelectLevel::OverlayKeyDown(const TKeyEvent& e) {
  // While a solution plays, any key ends it and the picker comes back.
  if (watching_) {
    if (StopWatch) StopWatch();
    return;
  }
  TForm::OverlayKeyDown(e);
}

void TfrmSelectLevel::OverlayMouseDown(const TMouseEvent& e) {
  if (watching_) {
    // The release of the press that stops the watch must not reach the form.
    swallowUp_ = true;
    if (StopWatch) StopWatch();
    return;
  }
  swallowUp_ = false;
  // A double click is a click followed by a double-click event: the second
  // press on a thumbnail does not toggle it again.
  if (e.Button == 1 && e.Clicks >= 2 && Browser.SlotAt(e.X - Left, e.Y - Top) > 0) {
    swallowUp_ = true;
    ThumbnailDblClick();
    return;
  }
  if (e.Button != 1) return;  // thumbnails and buttons answer the left button only
  TForm::OverlayMouseDown(e);
}

void TfrmSelectLevel::OverlayMouseUp(const TMouseEvent& e) {
  // Each left release clears the flag; releases of other buttons are ignored and leave it set.
  if (swallowUp_ || e.Button != 1) {
    if (e.Button == 1) swallowUp_ = false;
    return;
  }
  TForm::OverlayMouseUp(e);
}

// The wheel's delta is negated before it is passed to the page index.
void TfrmSelectLevel::OverlayWheel(int dy) { Browser.ScrollPages(-dy); }
