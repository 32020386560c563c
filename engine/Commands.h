// The sixteen keyboard commands and what they do to the game. The play window
// turns a key into a command through the bindings; the simulator reads them
// from a script. Both apply them here.
#pragma once

#include <cstdint>

enum TCommand : std::uint8_t {
  cmdNone = 0,  // a key that matches no binding
  cmdMoveLeft = 1,
  cmdMoveRight = 2,
  cmdMoveUp = 3,
  cmdMoveDown = 4,
  cmdDigLeft = 5,
  cmdDigRight = 6,
  cmdKillCavewright = 7,
  cmdSpeedUp = 8,
  cmdSpeedDown = 9,
  cmdPause = 10,
  cmdEndGame = 11,
  cmdSoundToggle = 12,
  cmdMusicToggle = 13,
  cmdHighScores = 14,
  cmdNextLevel = 15,
  cmdExtraLife = 16,
};

constexpr int kCommandCount = 17;

// The commands whose effect needs the window (speed, sound, music, the
// high-score table); ApplyCommand leaves them to the caller.
bool CommandNeedsWindow(std::uint8_t command);

// One key press: the first move or dig starts a ready level, the pause key
// resumes a paused game, then the command acts by the game state. Does
// nothing for the commands CommandNeedsWindow names and for unknown numbers.
void ApplyCommand(std::uint8_t command);

// The hero's request a move or dig command gives; reqStop for any other.
std::uint8_t RequestFor(std::uint8_t command);

// The identifier of a command ("cmdMoveLeft"), and back; -1 when unknown.
const char* CommandId(std::uint8_t command);
int CommandFromId(const char* id);
