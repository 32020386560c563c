// TfrmHighScores, "Cavewright High Scores": the ten best games of the current
// map set, read from its file each time the table is shown, with Done and
// Reset (after a question). Enter and Esc act as Done.
//
// Also here: the end of an eligible game (the new entry, its name, the
// table) and the viewing of the table from the play window.
#pragma once

#include <array>

#include "platform/Form.h"

class TfrmHighScores : public TForm {
 public:
  explicit TfrmHighScores(TWindow& host);

  // Row k (0..9) shows entry k + 1, or nothing for an empty entry; the row
  // of MarkedRank stands out.
  void FillLabels();
  // The entry just made (1..10), marked in the table; 0 for none.
  int MarkedRank = 0;
  static constexpr TColor kMarkColor{255, 240, 160};

  TLabel& lblLevelMapSet;
  std::array<TLabel*, 10> lblName{}, lblScore{}, lblLevel{}, lblDate{};
  TClickArea* pbDone = nullptr;
  TClickArea* pbReset = nullptr;

 protected:
  // Centres the window, reads the table and fills the rows.
  void FormShow() override;

 private:
  void pbResetClick();
};

// Shows the table modally over host, with the entry of rank `markedRank`
// (1..10, the one just made) marked.
void ShowHighScores(TWindow& host, int markedRank = 0);
// The game-over steps of an eligible game: enter it in its set's table; when
// it earns a place, ask the name, store it and show the table. A table that
// cannot be stored is reported in a message box and the game goes on.
void OfferHighScoreToTable(TWindow& host);
