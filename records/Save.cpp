#include "records/Save.h"

#include <algorithm>

#include "engine/Global.h"
#include "engine/Host.h"
#include "platform/App.h"
#include "records/EntryFont.h"

namespace {
constexpr std::uint16_t kEnter = 13, kEsc = 27;
}  // namespace

TfrmSave::TfrmSave(TWindow& host)
    : TForm(host, "Save Current Game", 277, 300),
      lstSavedGames(Add<TListBox>(20, 56, 237, 150, RecordEntryFont())),
      edtName(Add<TEdit>(70, 216, 187, 21, RecordEntryFont())),
      lblReason(Add<TLabel>(20, 238, 237, 12, ReasonFont())) {
  lblReason.Name = "lblReason";
  lblReason.Alignment = taRightJustify;
  Background = LoadFormPicture("SaveGame.png");
  lstSavedGames.Name = "lstSavedGames";
  lstSavedGames.Focusable = false;  // the keyboard stays with the name
  edtName.Name = "edtName";
  edtName.MaxLength = kSavedNameMax;
  const TBitmap lit = LoadFormPicture("RoundLit.png");
  pbSave = &AddButton(
      80, 248, lit, [this] { pbSaveClick(); }, 1);
  pbSave->Name = "pbSave";
  pbCancel = &AddButton(
      162, 248, lit,
      [this] {
        Host().PlaySound(sndButtonClick);
        Close(mrCancel);
      },
      2);
  pbCancel->Name = "pbCancel";
  OnKeyDown = [this](const TKeyEvent& e) {
    if (e.Repeat) return;
    if (e.Key == kEnter) pbSave->Click();
    else if (e.Key == kEsc) pbCancel->Click();
  };
}

void TfrmSave::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  edtName.SetText("");
  lblReason.SetCaption("");
  SetFocus(&edtName);
  std::string error;
  LoadSavedGames(games_, &error);
  FillList();
  // A file that cannot be read is named, and saving will not write over it.
  if (!error.empty()) Application().ShowMessage("The saved games cannot be read.\n" + error);
}

void TfrmSave::FillList() {
  lstSavedGames.Clear();
  for (const TSavedGame& g : games_) lstSavedGames.AddItem(g.Name);
}

void TfrmSave::pbSaveClick() {
  const std::string name = edtName.Text();
  const bool taken =
      std::any_of(games_.begin(), games_.end(), [&](const TSavedGame& g) { return SameSavedName(g.Name, name); });
  if (!Game.ScoreEligible) return Refuse("This game can no longer be saved");
  if (name.empty()) return Refuse("Type a name for the game");
  if (taken) return Refuse("That name is already used");
  lblReason.SetCaption("");
  // Added to the file as it stands now: another copy of the game may have
  // saved or resumed games since the list was read.
  TSavedGamesChange added = AddSavedGame(SavedGameFromGame(name));
  games_ = std::move(added.Games);
  FillList();
  if (added.Taken) return Refuse("That name is already used");
  if (!added.Ok) {
    // Nothing was saved: the game goes on as it was and may be saved again.
    Application().ShowMessage("The game could not be saved.\n" + added.Error);
    return;
  }
  Host().PlaySound(sndButtonClick);
  savedName_ = name;
  Game.ScoreEligible = false;
  Close(mrOk);
}

void TfrmSave::Refuse(const std::string& reason) {
  Host().PlaySound(sndIllegalAction);
  lblReason.SetCaption(reason);
}
