/*
 * Runs the modal "Organize Levels" window: a TLevelBrowser on the form, with mouse releases, keys
 * and five buttons routed into the browser's edits. Each successful edit sets Changed. FormShow
 * opens the set and takes the snapshot read_ that Done later writes against. Done saves only when
 * something changed, renumbers the kept solutions, and rebases Origins, LoadedCount, the names and
 * read_ to the saved order. A second Done in the same session therefore works from what was just
 * written.
 */
#include "design/Organize.h"

#include "engine/Errors.h"
#include "engine/Global.h"
#include "engine/Solutions.h"
#include "engine/Host.h"
#include "engine/LevelNames.h"
#include "engine/SetChanges.h"
#include "engine/Levels.h"
#include "engine/MapSets.h"
#include "dialogs/Help4.h"
#include "dialogs/YesNo.h"
#include "dialogs/Notice.h"

namespace {
// Windows virtual key codes for Enter, Esc, Page Up, Page Down and Delete.
constexpr std::uint16_t vkReturn = 13, vkEscape = 27, vkPrior = 33, vkNext = 34, vkDelete = 46;
// Page Up and Page Down scroll the index by four page pictures.
constexpr int kPagesPerScroll = 4;
}  // namespace

TfrmOrganize::TfrmOrganize(TWindow& host)
    : TForm(host, "Organize Levels", 640, 480), Browser(*this), lblReason(Add<TLabel>(236, 8, 394, 30, ReasonFont())) {
  Background = LoadFormPicture("Organize.png");
  // Over the hint in the title strip, on the strip's colour, while it shows.
  lblReason.Name = "lblReason";
  lblReason.Alignment = taRightJustify;
  lblReason.WordWrap = true;
  lblReason.Transparent = false;
  lblReason.Color = clr::PanelBrown;
  lblReason.SetVisible(false);
  for (int k = 1; k <= kLevelsPerPage; ++k)
    Browser.Slots[static_cast<size_t>(k)].Thumb->OnMouseUp = [this](TThumbnail& t) { ThumbnailMouseUp(t.Tag, 1); };
  const TBitmap lit = LoadFormPicture("RoundLit.png");
  pbDone = &AddButton(
      20, 430, lit, [this] { pbDoneClick(); }, 1);
  pbDone->Name = "pbDone";
  pbCancel = &AddButton(
      70, 430, lit, [this] { pbCancelClick(); }, 2);
  pbCancel->Name = "pbCancel";
  pbDelete = &AddButton(
      120, 430, lit, [this] { pbDeleteClick(); }, 3);
  pbDelete->Name = "pbDelete";
  pbReset = &AddButton(
      170, 430, lit, [this] { pbResetClick(); }, 4);
  pbReset->Name = "pbReset";
  pbHelp = &AddButton(
      220, 430, lit, [this] { pbHelpClick(); }, 5);
  pbHelp->Name = "pbHelp";
  OnKeyDown = [this](const TKeyEvent& e) {
    // BrowseKey comes first, so Esc while carrying puts the level down instead of cancelling the
    // window.
    if (BrowseKey(e)) return;
    switch (e.Key) {
      case vkEscape: pbCancelClick(); break;
      case vkReturn: pbDoneClick(); break;
      case vkDelete: pbDeleteClick(); break;
      case vkPrior: Browser.ScrollPages(-kPagesPerScroll); break;
      case vkNext: Browser.ScrollPages(kPagesPerScroll); break;
      default: break;
    }
  };
}

void TfrmOrganize::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  Changed = false;
  // Clearing Carrying before ShowCarry also hides any reason left from an earlier showing.
  Carrying = false;
  ShowCarry();
  try {
    Browser.Open(Game.MapSetName);
  } catch (const EInOutError& e) {
    // An unreadable set shows no levels; nothing can be changed.
    Host().ShowMessage(e.what());
  }
  // The snapshot holds the levels and names as just read; Done passes it along with the new order.
  read_ = {LevelSetStamp(Browser.Levels), Browser.NamesText};
}

void TfrmOrganize::ThumbnailMouseUp(int t, int button) {
  if (t <= 0) return;
  if (button == 1) {
    Carrying = false;
    ShowCarry();
    Browser.ToggleSelection(t);
  } else if (button == 3) {
    if (!IsMapSetWritable(Game.MapSetName)) {
      RefuseProtected();
      return;
    }
    if (Browser.Selection == 0) {
      Host().PlaySound(sndIllegalAction);
      return;
    }
    // A right click on the selected level itself is not a move.
    if (t == Browser.Selection) return;
    if (Browser.MoveSelectionTo(t)) Changed = true;
  }
}

void TfrmOrganize::pbDoneClick() {
  if (Changed) {
    std::string error;
    // Only onto the set and its names as they were read: a new order cannot
    // be merged with what another copy of the game wrote meanwhile. The
    // names follow their levels; a set that had none gets no names file.
    if (!RewriteSetAndNames(Game.MapSetName, Browser.Levels, Browser.NamesMoved ? &Browser.NameLines : nullptr, read_,
                            &error)) {
      // The set on disk is as it was; the changes stay here to try again.
      Host().ShowMessage("The changes could not be saved. " + error);
      return;
    }
    // The solutions the designer kept follow their levels.
    RenumberSolutions(Game.MapSetName, Browser.Origins, Browser.LoadedCount);
    // Each level now sits where it was saved: origins such as {3, 1, 2} become {1, 2, 3}, so a
    // later Done renumbers from this order.
    for (size_t i = 0; i < Browser.Origins.size(); ++i) Browser.Origins[i] = static_cast<int>(i) + 1;
    Browser.LoadedCount = Browser.Count();
    if (Browser.NamesMoved) Browser.NamesText = JoinNameLines(Browser.NameLines);
    Browser.NamesMoved = false;
    // The new snapshot makes a later Done compare against what was just written.
    read_ = {LevelSetStamp(Browser.Levels), Browser.NamesText};
    Changed = false;
  }
  Close(mrOk);
}

void TfrmOrganize::pbCancelClick() { Close(mrCancel); }

void TfrmOrganize::pbDeleteClick() {
  if (!IsMapSetWritable(Game.MapSetName)) {
    RefuseProtected();
    return;
  }
  Carrying = false;
  if (!AskYesNo("Do you really want to delete the selected level map?")) return;
  if (Browser.Selection <= 0 || Browser.Selection > Browser.Count()) {
    Host().PlaySound(sndIllegalAction);
    return;
  }
  Host().PlaySound(sndButtonClick);
  if (Browser.DeleteSelected()) Changed = true;
}

void TfrmOrganize::pbResetClick() {
  if (Browser.ResetAll()) Changed = true;
  // The notice appears whether or not any status changed.
  ShowNotice("Solved status reset for all levels");
}

bool TfrmOrganize::RefuseProtected() {
  Host().PlaySound(sndIllegalAction);
  lblReason.SetCaption(ProtectedSetReason(Game.MapSetName));
  lblReason.SetVisible(true);
  return false;
}

void TfrmOrganize::ShowCarry() {
  lblReason.SetVisible(Carrying);
  if (Carrying)
    lblReason.SetCaption("Moving level " + std::to_string(Browser.Selection) +
                         ": the arrows carry it, Space puts it down");
}

void TfrmOrganize::ToggleCarry() {
  if (Carrying) {
    Carrying = false;
    ShowCarry();
    return;
  }
  if (!IsMapSetWritable(Game.MapSetName)) {
    RefuseProtected();
    return;
  }
  if (Browser.Selection <= 0) {
    Host().PlaySound(sndIllegalAction);
    return;
  }
  Carrying = true;
  ShowCarry();
}

bool TfrmOrganize::BrowseKey(const TKeyEvent& e) {
  constexpr std::uint16_t vkSpace = 32;
  // Keys with a modifier fall through to the OnKeyDown switch, which still acts on Esc, Enter and
  // Delete.
  if (e.Shift != 0) return false;
  if (e.Key == vkSpace) {
    // Auto-repeat is ignored, so holding Space does not pick up and put down repeatedly.
    if (!e.Repeat) ToggleCarry();
    return true;
  }
  if (e.Key == vkEscape && Carrying) {
    Carrying = false;
    ShowCarry();
    return true;
  }
  const int t = Browser.KeyTarget(e.Key);
  if (t <= 0) return false;
  if (!Carrying) {
    Browser.SelectLevel(t);
  } else if (t != Browser.Selection && Browser.MoveSelectionTo(t)) {
    Changed = true;
    ShowCarry();
  }
  return true;
}

void TfrmOrganize::pbHelpClick() {
  TfrmHelp4 help(HostWindow());
  help.ShowModal();
}

void TfrmOrganize::OverlayMouseDown(const TMouseEvent& e) {
  // Thumbnails and buttons act on the left button; the right button's
  // release is a move, taken in OverlayMouseUp.
  if (e.Button == 1) TForm::OverlayMouseDown(e);
}

void TfrmOrganize::OverlayMouseUp(const TMouseEvent& e) {
  if (e.Button == 1) {
    TForm::OverlayMouseUp(e);
    return;
  }
  // A right release belongs to the thumbnail under the pointer.
  const int k = Browser.SlotAt(e.X - Left, e.Y - Top);
  if (k > 0) ThumbnailMouseUp(Browser.Slots[static_cast<size_t>(k)].Thumb->Tag, e.Button);
}

// The wheel's direction is negated before scrolling the page index.
void TfrmOrganize::OverlayWheel(int dy) { Browser.ScrollPages(-dy); }

void OpenOrganizer(TWindow& host) {
  // The organizer lives only for the modal run; edits not saved by Done go with it.
  TfrmOrganize organizer(host);
  organizer.ShowModal();
}
