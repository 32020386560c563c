// The level picker "Select Level Map": the levels of one map set as
// thumbnails, twelve to a page, with a page index. The designer sets
// MapSetName and shows it modally; it answers OK with the chosen level in
// SelectedLevel, or Cancel with SelectedLevel 0.
//
// Keys: the arrows move the selection over the thumbnails (on to the next
// or previous page), Home and End go to the first and last level; Enter
// acts as Select, Esc as Cancel; Page Up / Page Down and the mouse wheel
// scroll the page index; Tab lights Select and Cancel in turn. A double click on a thumbnail chooses
// that level.
#pragma once

#include <functional>
#include <string>

#include "design/LevelBrowser.h"
#include "platform/Form.h"

//
// Opened from the Extras menu for practice ("Practise a Level"), its
// buttons are Play (a practice game from the chosen level: OK with it in
// SelectedLevel), Watch (the level's solution played over the hidden
// picker, which comes back when it ends; W) and Cancel.
class TfrmSelectLevel : public TForm {
 public:
  enum TMode { kLoad, kPractise };
  explicit TfrmSelectLevel(TWindow& host, TMode mode = kLoad);
  const TMode Mode;

  std::string MapSetName;
  TLevelBrowser Browser;
  TClickArea* pbSelect = nullptr;
  TClickArea* pbCancel = nullptr;
  TClickArea* pbWatch = nullptr;  // practice only

  // Practice: plays the level's solution and returns when the watch has
  // ended (false when the level has none); StopWatch ends it early.
  std::function<bool(int)> OnWatch;
  std::function<void()> StopWatch;
  bool Watching() const { return watching_; }
  void pbWatchClick();

  void ThumbnailClick(int tag);
  void ThumbnailDblClick();
  void pbSelectClick();
  void pbCancelClick();

 protected:
  void FormShow() override;
  void OverlayMouseDown(const TMouseEvent& e) override;
  void OverlayMouseUp(const TMouseEvent& e) override;
  void OverlayWheel(int dy) override;
  void OverlayKeyDown(const TKeyEvent& e) override;

 private:
  bool swallowUp_ = false;  // the release of a press taken as a double click
  bool watching_ = false;   // a solution plays under the hidden picker
};
