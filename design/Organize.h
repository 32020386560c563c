// The level organizer "Organize Levels": the levels of the game's map set as
// thumbnails; a right click moves the selected level onto the clicked one,
// Delete removes it, Reset turns SOLVED back into TESTED OK. Everything
// happens on copies; Done writes the set anew (only when something changed),
// Cancel forgets it all. Done refuses, naming the file, when another copy
// of the game has changed the set since it was read.
//
// Keys: the arrows move the selection over the thumbnails (on to the next
// or previous page), Home and End go to the first and last level. Space
// picks the selected level up: the arrows, Home and End then carry it
// along (each step a move, as a right click would make) until Space or Esc
// puts it down. Enter acts as Done, Esc as Cancel, the Delete key as Delete;
// Page Up / Page Down and the mouse wheel scroll the page index. A refused
// edit says why in lblReason, over the hint in the title strip.
#pragma once

#include <cstdint>

#include "design/LevelBrowser.h"
#include "engine/SetChanges.h"
#include "platform/Form.h"

class TfrmOrganize : public TForm {
 public:
  explicit TfrmOrganize(TWindow& host);

  TLevelBrowser Browser;
  bool Changed = false;
  TClickArea* pbDone = nullptr;
  TClickArea* pbCancel = nullptr;
  TClickArea* pbDelete = nullptr;
  TClickArea* pbReset = nullptr;
  TClickArea* pbHelp = nullptr;
  TLabel& lblReason;
  // A level picked up with Space, moved by the arrows.
  bool Carrying = false;

  // The keyboard: true when the key was one of the organizer's own.
  bool BrowseKey(const TKeyEvent& e);
  // Space: pick up the selected level, or put it down.
  void ToggleCarry();

  // t: the level shown by the thumbnail; button 1 left, 2 middle, 3 right.
  void ThumbnailMouseUp(int t, int button);
  void pbDoneClick();
  void pbCancelClick();
  void pbDeleteClick();
  void pbResetClick();
  void pbHelpClick();

 protected:
  void FormShow() override;
  void OverlayMouseDown(const TMouseEvent& e) override;
  void OverlayMouseUp(const TMouseEvent& e) override;
  void OverlayWheel(int dy) override;

 private:
  // Refuses an edit of a protected set: the buzz and the reason.
  bool RefuseProtected();
  void ShowCarry();
  // The set's records as they were read: Done writes only onto those.
  TSetSnapshot read_;  // the set and its names as read, for the check on Done
};

// Organize Levels: the organizer over the host window (the play window).
void OpenOrganizer(TWindow& host);
