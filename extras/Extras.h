// The Extras menu: ten round buttons that lead to every tool, each allowed
// by the game's state. Opened from the play window's Extras button, which
// pauses the game around it. It opens with Close lit; the arrows move the
// light, Enter or Space presses the lit button, Esc closes.
#pragma once

#include <functional>
#include <string>

#include "platform/Form.h"

class TfrmExtras : public TForm {
 public:
  enum TButton : int {
    btnResumeGame = 1,
    btnSaveGame,
    btnLevelMapSet,
    btnDesignLevels,
    btnOrganizeLevels,
    btnClose,
    btnHighScores,
    btnHelp,
    btnCredits,
    btnDefineKeys,
    btnPractise,  // in the title band: the level picker for practice and watching
  };
  static constexpr int kButtonCount = 11;

  explicit TfrmExtras(TWindow& host);

  // Whether button n acts in the game's present state.
  static bool ButtonActs(int n);
  // Why button n does not act now (empty when it does).
  static std::string RefusalReason(int n);
  // Top-left of button n's click area.
  static std::pair<int, int> ButtonPlace(int n);
  // What a click on button n does.
  void ButtonClick(int n);

  // The windows the buttons open, each shown modally over the play window
  // and handed the menu (which it may hide or close). A button whose window
  // is not set gives the illegal-action feedback.
  struct TOpeners {
    std::function<void(TfrmExtras&)> ResumeGame, SaveGame, LevelMapSet, DesignLevels, OrganizeLevels, HighScores, Help,
        Credits, DefineKeys, Practise;
  } Open;

  TClickArea* Buttons[kButtonCount + 1] = {};

  // The play window's one-shot timers, started when a game has been saved
  // (it ends half a second later) or chosen for resuming.
  std::function<void()> OnGameSaved, OnResumeChosen;
  // The play window's practice game from a level of the current set, its
  // solution watched (false when it has none; returns when the watch has
  // ended), and the end of a watch that a dialog's input asks for.
  std::function<void(int)> OnPractise;
  std::function<bool(int)> OnWatch;
  std::function<void()> StopWatch;

 protected:
  void FormShow() override;
};

// Shows the Extras menu over the play window until it closes.
void ShowExtrasMenu(TWindow& playWindow);
