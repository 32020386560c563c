// The play window's input: the keys and their commands, the on-screen
// buttons and the mouse, and the dialogs they open.
#include "playwindow/Main.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/Global.h"
#include "engine/Commands.h"
#include "engine/Errors.h"
#include "engine/Frame.h"
#include "engine/Guards.h"
#include "engine/Hero.h"
#include "engine/Holes.h"
#include "engine/Options.h"
#include "engine/Progress.h"
#include "engine/LevelNames.h"
#include "engine/Levels.h"
#include "engine/SavedGames.h"
#include "records/HighScores.h"
#include "extras/Extras.h"
#include "playwindow/Watch.h"
#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Trace.h"
#include "dialogs/Help.h"
#include "dialogs/Notice.h"

// ---- commands and buttons --------------------------------------------------------

std::uint8_t TfrmMain::CommandForKey(std::uint8_t shift, std::uint16_t key) {
  if (KeyName(key).empty()) return cmdNone;
  constexpr std::uint8_t kAll = kShiftBit | kAltBit | kCtrlBit;
  if (shift == kAll && key == kDiagnosticsKey) {
    Game.ShowDebug = !Game.ShowDebug;
    return cmdNone;
  }
  if (shift == kAll && key == kMaintenanceKey) {
    Game.EditProtected = !Game.EditProtected;
    return cmdNone;
  }
  for (int k = 1; k <= kBindingCount; ++k) {
    const TKeyBinding& b = Game.Options.KeyBindings[k];
    if (b.Shift == shift && b.Key == key) return static_cast<std::uint8_t>(k);
  }
  return cmdNone;
}

void TfrmMain::HandleKeyDown(std::uint16_t key, std::uint8_t shift) {
  if (OnAnyInput) {
    OnAnyInput();
    return;
  }
  const std::uint8_t c = CommandForKey(shift, key);
  // F10 and F1 open the Extras menu and the help, as the Extras button and
  // its Help would, unless the player has bound the key to a command.
  if (c == cmdNone && shift == 0 && key == kExtrasKey) {
    ButtonClick(btnExtras);
    return;
  }
  if (c == cmdNone && shift == 0 && key == kHelpKey) {
    OpenHelp();
    return;
  }
  // F2 and Ctrl+Q are the Play and Quit buttons' keys, on the same terms.
  if (c == cmdNone && shift == 0 && key == kPlayKey) {
    ButtonClick(btnPlay);
    return;
  }
  if (c == cmdNone && shift == kCtrlBit && key == kQuitKey) {
    ButtonClick(btnQuit);
    return;
  }
  if (c == cmdNone && shift == 0 && key == kLevelNameKey) {
    if (Game.State == gsReady && Game.Hero.State == asWaiting && !levelText_.Empty()) {
      nameShown_ = true;
      tmrLevelName.Start();
    }
    return;
  }
  if (c == cmdNone && shift == 0 && key == kWatchKey) {
    WatchLevelSolution();
    return;
  }
  switch (c) {
    case cmdSpeedUp: ChangeSpeed(+1); return;
    case cmdSpeedDown: ChangeSpeed(-1); return;
    case cmdSoundToggle: ToggleSound(); return;
    case cmdMusicToggle: ToggleMusic(); return;
    case cmdHighScores:
      // Without a game there is nothing to pause: a paused state would draw
      // the ground bar and a hero at the corner under the table.
      if (Game.State == gsPaused || Game.State == gsNone || Game.State == gsGameOver) {
        OpenHighScores();
      } else {
        Game.ResumeState = Game.State;
        Game.State = gsPaused;
        OpenHighScores();
        Game.State = Game.ResumeState;
      }
      return;
    default: break;
  }
  GameCommand(c);
}

void TfrmMain::GameCommand(std::uint8_t c) {
  if (GameKeysLocked) return;
  if (OnGameCommand) OnGameCommand(c);
  const std::uint8_t before = Game.State;
  ApplyCommand(c);
  // A pause made from the keyboard may be ended by the Pause button, which
  // returns to ExtrasResumeState: both remember the state before the pause.
  if (c == cmdPause && before != gsPaused && Game.State == gsPaused) ExtrasResumeState = Game.ResumeState;
}

void TfrmMain::ChangeSpeed(int delta) {
  std::int32_t& speed = Game.Options.Speed;
  bool changed = false;
  if (delta == -1 && speed > 1) {
    --speed;
    changed = true;
  } else if (delta == +1 && speed < 5) {
    ++speed;
    changed = true;
  }
  DXTimer.SetInterval(SpeedIntervalMs(speed));
  // The new speed is shown for two seconds, also when it could go no
  // further, so that the key is seen to be taken.
  speedShown_ = speed;
  tmrSpeedShown.Start();
  if (changed) WriteOptions();
}

void TfrmMain::TogglePause(bool withSound) {
  const std::uint8_t s = Game.State;
  if (s == gsPaused) {
    if (withSound) PlaySound(sndButtonClick);
    Game.State = ExtrasResumeState;
  } else if (s == gsNone || s == gsGameOver || s == gsDesigning) {
    if (withSound) Refuse(s == gsDesigning ? "" : "There is no game to pause");
  } else {
    if (withSound) PlaySound(sndButtonClick);
    // Esc may end this pause: it returns to ResumeState, so keep both.
    ExtrasResumeState = s;
    Game.ResumeState = s;
    Game.State = gsPaused;
  }
}

std::uint8_t TfrmMain::ButtonAt(int x, int y) {
  for (int k = 1; k <= kButtonCount; ++k) {
    const int top = ButtonTop(k);
    if (x >= kButtonLeft && x <= kButtonLeft + kButtonWidth && y >= top && y <= top + kButtonHeight)
      return static_cast<std::uint8_t>(k);
  }
  return btnNone;
}

void TfrmMain::HandleMouseDown(int x, int y) {
  if (OnAnyInput) return;  // the click acts when it ends
  Dragging = !FullScreen();
  DragOriginX = x;
  DragOriginY = y;
}

void TfrmMain::HandleMouseMove(int x, int y) {
  if (OnAnyInput) return;
  if (Dragging) MoveBy(x - DragOriginX, y - DragOriginY);
  Game.HoverButton = ButtonAt(x, y);
  Application().SetHandCursor(Game.HoverButton != 0);
}

void TfrmMain::HandleMouseUp(int x, int y) {
  if (OnAnyInput) {
    OnAnyInput();
    return;
  }
  Dragging = false;
  ButtonClick(ButtonAt(x, y));
}

void TfrmMain::ButtonClick(std::uint8_t button) {
  const std::uint8_t s = Game.State;
  const bool noGame = s == gsNone || s == gsGameOver;
  switch (button) {
    case btnPlay:
      if (noGame) {
        PlaySound(sndButtonClick);
        NewGame();
      } else {
        Refuse("A game is being played: end it before starting another");
      }
      break;
    case btnPause: TogglePause(true); break;
    case btnEnd:
      if (!noGame) {
        PlaySound(sndButtonClick);
        FinishGame();
      } else {
        Refuse("There is no game to end");
      }
      break;
    case btnMusic: ToggleMusic(); break;
    case btnSound: ToggleSound(); break;
    case btnExtras:
      PlaySound(sndButtonClick);
      if (s == gsPaused) {
        OpenExtrasMenu();
      } else {
        TogglePause(false);
        OpenExtrasMenu();
        TogglePause(false);
      }
      break;
    case btnQuit:
      if (noGame) {
        PlaySound(sndButtonClick);
        if (OnQuit) OnQuit();
      } else {
        Refuse(kQuitRefusal);
      }
      break;
    default: break;
  }
}

void TfrmMain::OpenExtrasMenu() {
  TfrmExtras menu(*this);
  menu.OnGameSaved = [this] { tmrSaveGame.Start(); };
  menu.OnResumeChosen = [this] { tmrResumeGame.Start(); };
  menu.OnPractise = [this](int level) { PractiseLevelLater(level); };
  menu.OnWatch = [this](int level) {
    std::string why;
    if (WatchSolution(*this, Game.MapSetName, level, why)) return true;
    ShowNotice(why);
    return false;
  };
  menu.StopWatch = [] { StopWatching(); };
  menu.ShowModal();
}

void TfrmMain::PractiseLevelLater(int level) {
  Game.Level = level;
  tmrPractise.Start();
}

void TfrmMain::WatchLevelSolution() {
  if (GameKeysLocked || !LevelWaiting()) {
    PlaySound(sndIllegalAction);
    return;
  }
  std::string why;
  if (!WatchSolution(*this, Game.MapSetName, Game.Level - Game.LevelOffset, why)) {
    PlaySound(sndIllegalAction);
    ShowNotice(why);
  }
}

void TfrmMain::OpenHighScores() { ShowHighScores(*this); }

void TfrmMain::OpenHelp() {
  // The game waits under the help as it does under the Extras menu.
  PlaySound(sndButtonClick);
  const bool pause = Game.State != gsPaused;
  if (pause) TogglePause(false);
  {
    TfrmHelp help(*this);
    help.ShowModal();
  }
  if (pause) TogglePause(false);
}

void TfrmMain::ResumeSavedGame() {
  // The set name becomes part of a path: a name that could leave the level
  // folder is refused before anything is shown or changed.
  if (!IsSafeMapSetName(ResumeSlot.MapSetName)) {
    Refuse("The saved game names a map set that cannot be a file name");
    return;
  }
  ShowNotice("Resuming game...");
  StartSavedGame([this] { DrawFrameAndTexts(false); });
}
