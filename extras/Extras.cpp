/*
 * The Extras menu: a modal form of round buttons, each numbered from 1 and placed by ButtonPlace.
 * A click goes to ButtonClick, which asks ButtonActs whether the current Game.State allows it and
 * refuses with RefusalReason if not. Otherwise it runs the matching Open hook, then plays a sound
 * or closes the menu as that button needs. The constructor fills the hooks; the callbacks they
 * call, such as OnResumeChosen and OnPractise, come from whoever owns the menu.
 */
#include "extras/Extras.h"

#include "design/Designer.h"
#include "design/Organize.h"
#include "design/SelectLevel.h"
#include "design/SelectMS.h"
#include "engine/Global.h"
#include "engine/Host.h"
#include "dialogs/Credits.h"
#include "dialogs/Help.h"
#include "dialogs/Notice.h"
#include "records/DefineKeys.h"
#include "records/HighScores.h"
#include "records/Resume.h"
#include "records/Save.h"

namespace {
// A finished game counts as no game, so the game-changing buttons work again after game over.
bool NoGame() { return Game.State == gsNone || Game.State == gsGameOver; }
}  // namespace

TfrmExtras::TfrmExtras(TWindow& host) : TForm(host, "Cavewright Extras", 320, 206) {
  Background = LoadFormPicture("Extras.png");
  const TBitmap lit = LoadFormPicture("RoundLit.png");
  // Indexed by button number; slot 0 is unused because numbering starts at 1.
  static constexpr const char* kNames[kButtonCount + 1] = {
      "",        "pbResumeGame", "pbSaveGame", "pbLevelMapSet", "pbDesignLevels", "pbOrganizeLevels",
      "pbClose", "pbHighScores", "pbHelp",     "pbCredits",     "pbDefineKeys",   "pbPractise"};
  for (int n = 1; n <= kButtonCount; ++n) {
    const auto [x, y] = ButtonPlace(n);
    // Each button captures its own number and routes through ButtonClick, so the state checks
    // apply to every button.
    Buttons[n] = &AddButton(
        x, y, lit, [this, n] { ButtonClick(n); }, n);
    Buttons[n]->Name = kNames[n];
  }
  ArrowsChooseButtons = true;
  OnKeyDown = [this](const TKeyEvent& e) {
    // Escape closes with mrCancel, whereas the buttons close with mrOk.
    if (e.Key == 27) Close(mrCancel);
  };
  Open.LevelMapSet = [](TfrmExtras& menu) { ChooseGameMapSet(menu); };
  Open.OrganizeLevels = [](TfrmExtras& menu) { OpenOrganizer(menu.HostWindow()); };
  Open.Help = [](TfrmExtras& menu) {
    TfrmHelp help(menu.HostWindow());
    help.ShowModal();
  };
  Open.DesignLevels = [](TfrmExtras& menu) { ShowDesigner(menu); };
  Open.Credits = [](TfrmExtras& menu) {
    TfrmCredits credits(menu.HostWindow());
    credits.ShowModal();
  };
  // The menu closes only when the resume dialog returns mrOk, and only after the owner has been
  // told.
  Open.ResumeGame = [](TfrmExtras& menu) {
    TfrmResume resume(menu.HostWindow());
    if (resume.ShowModal() != mrOk) return;
    if (menu.OnResumeChosen) menu.OnResumeChosen();
    menu.Close(mrOk);
  };
  Open.SaveGame = [](TfrmExtras& menu) {
    TfrmSave save(menu.HostWindow());
    if (save.ShowModal() != mrOk) return;
    ShowNotice("Game saved as " + save.SavedName());
    if (menu.OnGameSaved) menu.OnGameSaved();
    menu.Close(mrOk);
  };
  Open.HighScores = [](TfrmExtras& menu) { ShowHighScores(menu.HostWindow()); };
  Open.Practise = [](TfrmExtras& menu) {
    TfrmSelectLevel picker(menu.HostWindow(), TfrmSelectLevel::kPractise);
    picker.MapSetName = Game.MapSetName;
    picker.OnWatch = menu.OnWatch;
    picker.StopWatch = menu.StopWatch;
    // The menu is hidden while the picker is open. On success with a level above 0 and an
    // OnPractise hook, the practice game starts and the menu closes; otherwise the menu is shown
    // again.
    menu.SetHidden(true);
    if (picker.ShowModal() == mrOk && SelectedLevel > 0 && menu.OnPractise) {
      menu.OnPractise(SelectedLevel);
      menu.Close(mrOk);
      return;
    }
    menu.SetHidden(false);
  };
  Open.DefineKeys = [](TfrmExtras& menu) {
    TfrmDefineKeys keys(menu.HostWindow());
    menu.SetHidden(true);
    keys.ShowModal();
  };
}

std::pair<int, int> TfrmExtras::ButtonPlace(int n) {
  // The practise button sits alone near the top; the rest fill rows of five.
  if (n == btnPractise) return {270, 4};
  // Example: button 7 is in column 1 of the lower row, at (80, 135).
  const int column = (n - 1) % 5;
  return {20 + 60 * column, n <= 5 ? 55 : 135};
}

bool TfrmExtras::ButtonActs(int n) {
  switch (n) {
    case btnResumeGame:
    case btnLevelMapSet:
    case btnDesignLevels:
    case btnOrganizeLevels:
    // These buttons would change the game, so they work only with no game or after game over.
    case btnPractise: return NoGame();
    // Saving needs a waiting or paused game that still counts toward high scores and is not a
    // practice.
    case btnSaveGame: return (Game.State == gsReady || Game.State == gsPaused) && Game.ScoreEligible && !Game.Practice;
    case btnClose:
    case btnHighScores:
    case btnHelp:
    case btnCredits:
    case btnDefineKeys: return true;
    default: return false;
  }
}

std::string TfrmExtras::RefusalReason(int n) {
  if (ButtonActs(n)) return {};
  switch (n) {
    case btnResumeGame: return "A saved game can be resumed only when no game is being played";
    case btnLevelMapSet: return "The map set can be changed only when no game is being played";
    case btnDesignLevels: return "Levels can be designed only when no game is being played";
    case btnOrganizeLevels: return "Levels can be organized only when no game is being played";
    case btnSaveGame:
      // The save reasons are tried in order, so a missing game is reported before a cheat.
      if (NoGame()) return "There is no game to save";
      if (Game.Cheated) return "A game changed by a cheat key cannot be saved";
      if (!Game.ScoreEligible) return "This game can no longer be saved";
      return "A game can be saved only while it waits or is paused";
    default: return {};
  }
}

void TfrmExtras::ButtonClick(int n) {
  if (!ButtonActs(n)) {
    Host().Refuse(RefusalReason(n));
    return;
  }
  if (n == btnClose) {
    Close(mrOk);
    return;
  }
  // Points at a hook rather than copying it; an empty hook is caught below.
  const std::function<void(TfrmExtras&)>* opener = nullptr;
  switch (n) {
    case btnResumeGame: opener = &Open.ResumeGame; break;
    case btnSaveGame: opener = &Open.SaveGame; break;
    case btnLevelMapSet: opener = &Open.LevelMapSet; break;
    case btnDesignLevels: opener = &Open.DesignLevels; break;
    case btnOrganizeLevels: opener = &Open.OrganizeLevels; break;
    case btnHighScores: opener = &Open.HighScores; break;
    case btnHelp: opener = &Open.Help; break;
    case btnCredits: opener = &Open.Credits; break;
    case btnDefineKeys: opener = &Open.DefineKeys; break;
    case btnPractise: opener = &Open.Practise; break;
    default: return;
  }
  // An empty hook plays a sound and opens nothing, so a button that ButtonActs allowed still
  // answers.
  if (!*opener) {
    // The window behind this button is not part of the game yet.
    Host().PlaySound(4);
    return;
  }
  switch (n) {
    case btnResumeGame:
    case btnSaveGame:
    case btnHighScores:
      (*opener)(*this);  // no sound; the menu stays unless the dialog closes it
      break;
    case btnLevelMapSet:
      (*opener)(*this);
      Close(mrOk);
      break;
    case btnDesignLevels: {
      Host().PlaySound(2);
      const std::uint8_t remembered = Game.State;
      // Game.State reads gsDesigning while the designer runs. TRestore's destructor puts back the
      // earlier state when this block ends, even if the hook throws.
      Game.State = gsDesigning;
      struct TRestore {
        std::uint8_t state;
        ~TRestore() { Game.State = state; }
      } restore{remembered};
      (*opener)(*this);  // the designer closes the menu as it opens
      break;
    }
    case btnOrganizeLevels:
    case btnHelp:
    case btnCredits:
      Host().PlaySound(2);
      (*opener)(*this);
      Close(mrOk);
      break;
    case btnDefineKeys:
      (*opener)(*this);  // no sound; the dialog hides the menu while it is open
      Close(mrOk);
      break;
    case btnPractise:
      Host().PlaySound(2);
      (*opener)(*this);  // the picker hides the menu; a practice game closes it
      break;
    default: break;
  }
}

void TfrmExtras::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  // Close, which loses nothing, is lit from the start: Enter takes it and
  // the arrows move on from it.
  FocusButton(Buttons[btnClose]);
}

void ShowExtrasMenu(TWindow& playWindow) {
  // Blocks until the menu closes; the hooks receive the menu by reference and run only while it
  // exists.
  TfrmExtras menu(playWindow);
  menu.ShowModal();
}
