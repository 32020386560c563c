// TfrmSave, "Save Current Game": the saved games so far, and a name for the
// present one. Save (or Enter) stores it under a new name, which ends the
// game's eligibility; Cancel (or Esc) leaves everything as it was. The
// result is mrOk only when the game was stored. A refused Save says why
// under the name (lblReason) as well as buzzing.
#pragma once

#include <vector>

#include "engine/SavedGames.h"
#include "platform/Form.h"
#include "platform/TextControls.h"

class TfrmSave : public TForm {
 public:
  explicit TfrmSave(TWindow& host);

  TListBox& lstSavedGames;
  TEdit& edtName;
  TClickArea* pbSave = nullptr;
  TClickArea* pbCancel = nullptr;
  TLabel& lblReason;
  // The name the game was stored under (after mrOk).
  const std::string& SavedName() const { return savedName_; }
  const std::vector<TSavedGame>& Games() const { return games_; }

 protected:
  void FormShow() override;

 private:
  void pbSaveClick();
  void Refuse(const std::string& reason);
  void FillList();
  std::vector<TSavedGame> games_;  // the list's entries, in its order
  std::string savedName_;
};
