// The play window's game controller: pad buttons become the same game
// commands the keys give (GameCommand), whatever keys the player bound.
#include <algorithm>

#include "engine/Commands.h"
#include "engine/Global.h"
#include "platform/App.h"
#include "platform/Gamepad.h"
#include "playwindow/Main.h"

namespace {

std::uint8_t MoveFor(TPadButton b) {
  switch (b) {
    case TPadButton::Up: return cmdMoveUp;
    case TPadButton::Down: return cmdMoveDown;
    case TPadButton::Left: return cmdMoveLeft;
    case TPadButton::Right: return cmdMoveRight;
    default: return cmdNone;
  }
}

TPadButton DirectionFor(std::uint8_t move) {
  switch (move) {
    case cmdMoveUp: return TPadButton::Up;
    case cmdMoveDown: return TPadButton::Down;
    case cmdMoveLeft: return TPadButton::Left;
    default: return TPadButton::Right;
  }
}

}  // namespace

void TfrmMain::PadButton(const TPadEvent& e) {
  // A direction moves the hero while it is held. With two held (a stick
  // pushed into a corner, the D-pad and the stick) the newest counts, and
  // letting it go returns to the other; letting go of the last stops him,
  // unless his request is no longer a move (a dig asked meanwhile). A
  // direction let go while a dialog had the pad is held no longer.
  const std::uint8_t newest = padMoves_.empty() ? std::uint8_t{cmdNone} : padMoves_.back();
  std::erase_if(padMoves_, [](std::uint8_t m) { return !Application().Gamepads().Held(DirectionFor(m)); });
  if (const std::uint8_t move = MoveFor(e.Button); move != cmdNone) {
    if (e.Down) {
      std::erase(padMoves_, move);
      padMoves_.push_back(move);
      GameCommand(move);
    } else if (!padMoves_.empty()) {
      if (padMoves_.back() != newest) GameCommand(padMoves_.back());
    } else if (newest != cmdNone && Game.Hero.Dir >= dirUp && Game.Hero.Dir <= dirRight) {
      GameCommand(cmdNone);
    }
    return;
  }
  if (!e.Down) return;
  switch (e.Button) {
    case TPadButton::LeftShoulder:
    case TPadButton::X: GameCommand(cmdDigLeft); break;
    case TPadButton::RightShoulder:
    case TPadButton::B: GameCommand(cmdDigRight); break;
    case TPadButton::Start:
      // Pause and resume as the pause key does; with no game, a new one.
      if (Game.State == gsNone || Game.State == gsGameOver) ButtonClick(btnPlay);
      else GameCommand(cmdPause);
      break;
    case TPadButton::Back: ButtonClick(btnExtras); break;
    default: break;
  }
}
