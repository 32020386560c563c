// The map set dialog "Select Map Set": lists the sets in "Level Maps",
// creates new empty sets and answers OK with the chosen name in
// SelectedMapSet, or Cancel. Opened by the Extras menu's Level Map Set (which
// then makes the chosen set the game's set) and by the designer.
//
// Keys: the edit box has the focus when the dialog opens (typing, Backspace,
// Delete, Left, Right, Home, End); Enter there acts as New map set. Up or
// Down move into the list, where Up, Down, Home, End, Page Up, Page Down
// and the wheel move and Enter acts as Select. Tab steps from the edit box
// to the list and on over the three buttons (framed or lit where it is);
// Enter or Space on a button clicks it. A double click on an entry selects
// it; Esc cancels.
#pragma once

#include <string>
#include <vector>

#include "platform/Form.h"
#include "platform/TextControls.h"

class TfrmSelectMS : public TForm {
 public:
  explicit TfrmSelectMS(TWindow& host);

  TEdit& edtNewMapSetName;
  TListBox& lstMapSetNames;
  TClickArea* pbNewMapSet = nullptr;
  TClickArea* pbSelect = nullptr;
  TClickArea* pbCancel = nullptr;
  // Why New map set was refused, under the edit box.
  TLabel& lblReason;

  // Fills the list from the folder, sorted without regard to case; false
  // (empty list, the reason shown in a message box) when the folder cannot
  // be listed.
  bool FillList();
  const std::vector<std::string>& Names() const { return names_; }
  void lstMapSetNamesClick();
  void pbSelectClick();
  void pbNewMapSetClick();
  void pbCancelClick();

 protected:
  void FormShow() override;
  void OverlayMouseDown(const TMouseEvent& e) override;

 private:
  std::vector<std::string> names_;  // as listed
};

// Level Map Set: the map set dialog over `menu` (hidden meanwhile), then the game takes
// the chosen set (refused, with the illegal-action feedback and a notice of
// the reason, for a name the game cannot use).
void ChooseGameMapSet(TForm& menu);
// The second half of that, once a set has been chosen: false, changing
// nothing, when the name cannot be played or its file cannot be counted.
bool MakeGameMapSet(const std::string& name);
