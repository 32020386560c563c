/*
 * Builds the high-score dialog: ten rows of four labels over a picture, with Done and Reset
 * buttons. FormShow reads the current set's table and FillLabels copies it into the rows, marking
 * the row whose rank equals MarkedRank. OfferHighScoreToTable runs the end of an eligible game: it
 * enters the score, asks for the name in a modal dialog, stores the name, finds the entry again
 * and shows the table with that entry marked. Any EInOutError is shown in a message box and ends
 * that step.
 */
#include "records/HighScores.h"

#include <string>

#include "engine/Errors.h"
#include "engine/Global.h"
#include "engine/HighScores.h"
#include "engine/Host.h"
#include "dialogs/YesNo.h"
#include "platform/App.h"
#include "records/NewHS.h"

namespace {
// These are the top y of each of the ten rows, from first to tenth.
constexpr int kRowTops[10] = {96, 121, 145, 170, 195, 219, 244, 269, 293, 318};
constexpr std::uint16_t kEnter = 13, kEsc = 27;

TFont RowFont() {
  TFont f;
  f.HeightPx = 16;
  f.Style = fsBold;
  f.Color = clr::Black;
  return f;
}

TLabel& RowLabel(TForm& form, int left, int top, int width, TAlignment alignment) {
  TLabel& l = form.Add<TLabel>(left, top, width, 20, RowFont());
  l.Alignment = alignment;
  l.Transparent = true;
  return l;
}
}  // namespace

TfrmHighScores::TfrmHighScores(TWindow& host)
    : TForm(host, "Cavewright High Scores", 430, 410),
      lblLevelMapSet(Add<TLabel>(0, 40, 429, 16, TFont{"Arial", 10, 13, fsBold, TColor{246, 178, 38}})) {
  Background = LoadFormPicture("HighScores.png");
  lblLevelMapSet.Alignment = taCenter;
  for (int k = 0; k < 10; ++k) {
    // Every column lies inside the panel (22 to 408), the marked row's boxes too.
    lblName[static_cast<size_t>(k)] = &RowLabel(*this, 46, kRowTops[k], 99, taLeftJustify);
    lblName[static_cast<size_t>(k)]->Clip = true;  // a long name stops before the Score column
    lblScore[static_cast<size_t>(k)] = &RowLabel(*this, 148, kRowTops[k], 77, taRightJustify);
    lblLevel[static_cast<size_t>(k)] = &RowLabel(*this, 252, kRowTops[k], 45, taCenter);
    lblDate[static_cast<size_t>(k)] = &RowLabel(*this, 310, kRowTops[k], 94, taLeftJustify);
    lblDate[static_cast<size_t>(k)]->Clip = true;
  }
  const TBitmap lit = LoadFormPicture("RoundLit.png");
  pbDone = &AddButton(
      18, 356, lit,
      [this] {
        Host().PlaySound(sndButtonClick);
        Close(mrOk);
      },
      1);
  pbDone->Name = "pbDone";
  pbReset = &AddButton(
      78, 356, lit, [this] { pbResetClick(); }, 2);
  pbReset->Name = "pbReset";
  OnKeyDown = [this](const TKeyEvent& e) {
    // Key repeats are ignored; only the first press of Enter or Esc acts as Done.
    if (e.Repeat) return;
    if (e.Key == kEnter || e.Key == kEsc) pbDone->Click();
  };
  ShapeWindow(*this);
}

void TfrmHighScores::FormShow() {
  CentreOnPlayWindow(*this);
  std::string caption = "Level Map Set : " + Game.MapSetName;
  // The caption is cut to its first 36 characters, whatever the set name's length.
  if (caption.size() > 36) caption.resize(36);
  lblLevelMapSet.SetCaption(caption);
  try {
    LoadHighScores();
  } catch (const EInOutError& e) {
    // No table can be kept (no folder, no rights): say why, show it empty.
    Application().ShowMessage(e.what());
  }
  FillLabels();
}

void TfrmHighScores::FillLabels() {
  for (size_t k = 0; k < 10; ++k) {
    const THighScoreEntry& e = HighScores[k];
    // An entry with level 0 counts as empty and leaves its row blank.
    const bool empty = e.Level == 0;
    lblName[k]->SetCaption(empty ? "" : e.Name());
    lblScore[k]->SetCaption(empty ? "" : std::to_string(e.Score));
    lblLevel[k]->SetCaption(empty ? "" : std::to_string(e.Level));
    lblDate[k]->SetCaption(empty ? "" : FormatHighScoreDate(e.Date));
    // MarkedRank counts from 1 and k from 0: rank 3 marks row k = 2.
    const bool marked = !empty && static_cast<int>(k) + 1 == MarkedRank;
    for (TLabel* l : {lblName[k], lblScore[k], lblLevel[k], lblDate[k]}) {
      // Only the marked row is opaque, so kMarkColor shows behind that row alone.
      l->Transparent = !marked;
      l->Color = kMarkColor;
      l->Font.Color = marked ? clr::Maroon : clr::Black;
    }
  }
  Invalidate();
}

void TfrmHighScores::pbResetClick() {
  if (!AskYesNo("Do you really want to reset the High Scores?")) return;
  Host().PlaySound(sndButtonClick);
  try {
    ClearHighScores();
  } catch (const EInOutError& e) {
    Application().ShowMessage(e.what());
  }
  // After a reset no entry is marked, even if the clearing failed.
  MarkedRank = 0;
  FillLabels();
}

void ShowHighScores(TWindow& host, int markedRank) {
  // The dialog lives only for the modal call and is destroyed when it returns.
  TfrmHighScores table(host);
  table.MarkedRank = markedRank;
  table.ShowModal();
}

void OfferHighScoreToTable(TWindow& host) {
  if (!Game.ScoreEligible) return;
  try {
    NewHighScoreRank = EnterHighScore();
  } catch (const EInOutError& e) {
    // The finished game is not lost without a word: the player learns why.
    Application().ShowMessage(std::string("Your score could not be stored in the high-score table.\n") + e.what());
    return;
  }
  // A rank of 0 means the score earned no place: no name is asked.
  if (NewHighScoreRank == 0) return;
  // The entry is copied before the name dialog so that it can be found again once the table is
  // reread.
  const THighScoreEntry entered = HighScores[static_cast<size_t>(NewHighScoreRank - 1)];
  {
    TfrmNewHS name(host);
    name.ShowModal();
  }
  try {
    // Named in the table as it stands now: another copy of the game may
    // have entered its own games while the name was typed.
    NameHighScore(NewHighScoreName);
    // Marked where it stands now, found by what it holds.
    int marked = 0;
    // The first row that matches on level, score, date and name is marked; if none matches, marked
    // stays 0 and the table shows no mark.
    for (int k = 0; k < 10 && marked == 0; ++k) {
      const THighScoreEntry& e = HighScores[static_cast<size_t>(k)];
      if (e.Level == entered.Level && e.Score == entered.Score && e.Date == entered.Date &&
          e.Name() == NewHighScoreName)
        marked = k + 1;
    }
    ShowHighScores(host, marked);
  } catch (const EInOutError& e) {
    Application().ShowMessage(std::string("Your name could not be stored in the high-score table.\n") + e.what());
  }
}
