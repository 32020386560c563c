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

#include <string>

#include "design/LevelBrowser.h"
#include "platform/Form.h"

class TfrmSelectLevel : public TForm {
 public:
  explicit TfrmSelectLevel(TWindow& host);

  std::string MapSetName;
  TLevelBrowser Browser;
  TClickArea* pbSelect = nullptr;
  TClickArea* pbCancel = nullptr;

  void ThumbnailClick(int tag);
  void ThumbnailDblClick();
  void pbSelectClick();
  void pbCancelClick();

 protected:
  void FormShow() override;
  void OverlayMouseDown(const TMouseEvent& e) override;
  void OverlayMouseUp(const TMouseEvent& e) override;
  void OverlayWheel(int dy) override;

 private:
  bool swallowUp_ = false;  // the release of a press taken as a double click
};
