/*
 * Shows the saved games read from the file and keeps games_ and the list box in the same order, so
 * a list index picks the matching TSavedGame. FormShow loads the file and fills the list, and each
 * change of selection refreshes lblDetails. Resume and Delete both remove the chosen game through
 * RemoveSavedGame and then show the list that call returns. The dialog therefore follows the file
 * as it stands after the change, not the copy read on opening. Both first check the selected index
 * against games_ and buzz when it is out of range.
 */
#include "records/Resume.h"

#include <string>

#include "engine/Host.h"
#include "platform/App.h"
#include "records/EntryFont.h"

namespace {
constexpr std::uint16_t kEnter = 13, kEsc = 27;
}  // namespace

TfrmResume::TfrmResume(TWindow& host)
    : TForm(host, "Resume Saved Game", 277, 300),
      lstSavedGames(Add<TListBox>(20, 56, 237, 150, RecordEntryFont())),
      lblDetails(Add<TLabel>(14, 214, 249, 16, TFont{"Arial", 8, 12, fsBold, TColor{255, 240, 160}})) {
  Background = LoadFormPicture("ResumeGame.png");
  lstSavedGames.Name = "lstSavedGames";
  lstSavedGames.EmptyText = "No saved games";
  // A double click goes through the button, so it takes the same checks and sound as clicking
  // Resume.
  lstSavedGames.OnDblClick = [this] { pbResume->Click(); };
  lstSavedGames.OnChange = [this] { ShowDetails(); };
  lblDetails.Alignment = taCenter;
  const TBitmap lit = LoadFormPicture("RoundLit.png");
  pbResume = &AddButton(
      50, 248, lit, [this] { pbResumeClick(); }, 1);
  pbResume->Name = "pbResume";
  pbDelete = &AddButton(
      121, 248, lit, [this] { pbDeleteClick(); }, 2);
  pbDelete->Name = "pbDelete";
  pbCancel = &AddButton(
      192, 248, lit, [this] { Close(mrCancel); }, 3);
  pbCancel->Name = "pbCancel";
  OnKeyDown = [this](const TKeyEvent& e) {
    // Auto-repeats of a held key are ignored, so holding Enter or Esc acts only once.
    if (e.Repeat) return;
    if (e.Key == kEnter) pbResume->Click();
    else if (e.Key == kEsc) pbCancel->Click();
  };
}

void TfrmResume::FillList() {
  lstSavedGames.Clear();
  for (const TSavedGame& g : games_) lstSavedGames.AddItem(g.Name);
}

void TfrmResume::ShowDetails() {
  const int i = lstSavedGames.ItemIndex();
  // A negative index, or one past games_, empties the caption instead of reading outside the
  // vector.
  if (i < 0 || i >= static_cast<int>(games_.size())) {
    lblDetails.SetCaption("");
    return;
  }
  const TSavedGame& g = games_[static_cast<size_t>(i)];
  // For example, set "Cavewright", level 3, score 1200 and 1 life gives "Cavewright, level 3,
  // score 1200, 1 life".
  lblDetails.SetCaption(g.MapSetName + ", level " + std::to_string(g.Level) + ", score " + std::to_string(g.Score) +
                        ", " + std::to_string(g.Lives) + (g.Lives == 1 ? " life" : " lives"));
}

void TfrmResume::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  std::string error;
  const bool whole = LoadSavedGames(games_, &error);
  FillList();
  // When LoadSavedGames returns false, no entry is preselected, even if some games were read, so
  // Enter resumes nothing until one is chosen.
  if (whole && !games_.empty()) lstSavedGames.SetItemIndex(0);
  SetFocus(&lstSavedGames);
  if (!error.empty()) Application().ShowMessage("The saved games cannot be read.\n" + error);
}

void TfrmResume::pbResumeClick() {
  const int i = lstSavedGames.ItemIndex();
  if (i < 0 || i >= static_cast<int>(games_.size())) {
    Host().PlaySound(sndIllegalAction);
    return;
  }
  Host().PlaySound(sndButtonClick);
  // This is a copy, because games_ is replaced below and the name is still needed for the message.
  const TSavedGame chosen = games_[static_cast<size_t>(i)];
  // The chosen game leaves the file before it starts, so it can never be
  // resumed twice, by this copy of the game or another; when the file
  // cannot be written it is not resumed.
  TSavedGamesChange taken = RemoveSavedGame(chosen);
  if (!taken.Ok) {
    // After a failure the list shows what the call returned, and the Gone flag picks which message
    // explains it.
    ShowList(std::move(taken.Games));
    Application().ShowMessage(taken.Gone
                                  ? "The saved game \"" + chosen.Name + "\" is no longer in " + SavedGamesFilePath() +
                                        ": another copy of the game has resumed or deleted it."
                                  : "The saved game could not be taken out of the saved-games file.\n" + taken.Error);
    return;
  }
  games_ = std::move(taken.Games);
  ResumeSlot = chosen;
  Close(mrOk);
}

void TfrmResume::ShowList(std::vector<TSavedGame> games) {
  games_ = std::move(games);
  FillList();
  // Unlike FormShow, this always selects the first entry when there is one.
  if (!games_.empty()) lstSavedGames.SetItemIndex(0);
}

void TfrmResume::pbDeleteClick() {
  const int i = lstSavedGames.ItemIndex();
  if (i < 0 || i >= static_cast<int>(games_.size())) {
    Host().PlaySound(sndIllegalAction);
    return;
  }
  Host().PlaySound(sndButtonClick);
  TSavedGamesChange removed = RemoveSavedGame(games_[static_cast<size_t>(i)]);
  // Gone already (another copy resumed or deleted it): what was asked for holds.
  ShowList(std::move(removed.Games));
  // The only message is for a failed removal of a game that was still there.
  if (!removed.Ok && !removed.Gone) Application().ShowMessage("The saved game could not be deleted.\n" + removed.Error);
}
