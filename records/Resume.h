// TfrmResume, "Resume Saved Game": the saved games, the first selected.
// Resume (Enter, or a double click) takes the selected game out of the file
// into ResumeSlot and closes with mrOk; Delete removes it without a
// question; Cancel (Esc) closes with mrCancel. Up and Down move the
// selection.
#pragma once

#include <vector>

#include "engine/SavedGames.h"
#include "platform/Form.h"
#include "platform/TextControls.h"

class TfrmResume : public TForm {
 public:
  explicit TfrmResume(TWindow& host);

  TListBox& lstSavedGames;
  TLabel& lblDetails;  // map set, level, score and lives of the selected game
  TClickArea* pbResume = nullptr;
  TClickArea* pbDelete = nullptr;
  TClickArea* pbCancel = nullptr;
  const std::vector<TSavedGame>& Games() const { return games_; }

 protected:
  void FormShow() override;

 private:
  void pbResumeClick();
  void pbDeleteClick();
  void FillList();
  void ShowList(std::vector<TSavedGame> games);  // the first selected
  void ShowDetails();
  std::vector<TSavedGame> games_;  // the list's entries, in its order
};
