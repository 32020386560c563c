/*
 * Applies keyboard commands to the shared Game state, and maps commands to the hero's requests and
 * to their identifier names. ApplyCommand drops window-bound and unknown commands first. A move or
 * dig then turns gsReady into gsPlaying, and cmdPause resumes a paused game. Only after that does
 * the command act by the current state.
 */
#include "engine/Commands.h"

#include <cstring>

#include "engine/Global.h"
#include "engine/Holes.h"
#include "engine/Progress.h"

namespace {
// Indexed by command number, so the order must match TCommand; CommandId and CommandFromId both
// depend on it.
const char* const kCommandIds[kCommandCount] = {
    "cmdNone",        "cmdMoveLeft",       "cmdMoveRight",  "cmdMoveUp",    "cmdMoveDown", "cmdDigLeft",
    "cmdDigRight",    "cmdKillCavewright", "cmdSpeedUp",    "cmdSpeedDown", "cmdPause",    "cmdEndGame",
    "cmdSoundToggle", "cmdMusicToggle",    "cmdHighScores", "cmdNextLevel", "cmdExtraLife"};

bool HeroActs() { return Game.State == gsPlaying || Game.State == gsDigLeft || Game.State == gsDigRight; }
bool LevelRunning() { return Game.State == gsReady || Game.State == gsPlaying; }

}  // namespace

std::uint8_t RequestFor(std::uint8_t command) {
  switch (command) {
    case cmdMoveLeft: return dirLeft;
    case cmdMoveRight: return dirRight;
    case cmdMoveUp: return dirUp;
    case cmdMoveDown: return dirDown;
    case cmdDigLeft: return reqDigLeft;
    case cmdDigRight: return reqDigRight;
    default: return reqStop;
  }
}

bool CommandNeedsWindow(std::uint8_t command) {
  return command == cmdSpeedUp || command == cmdSpeedDown || command == cmdSoundToggle || command == cmdMusicToggle ||
         command == cmdHighScores;
}

void ApplyCommand(std::uint8_t command) {
  if (command >= kCommandCount || CommandNeedsWindow(command)) return;
  const bool movement = command >= cmdMoveLeft && command <= cmdDigRight;
  // This is done before the switch, so the key that starts the level also moves the hero.
  if (movement && Game.State == gsReady) Game.State = gsPlaying;
  // While paused only cmdPause does anything. Any other command reaches the switch, where every
  // case tests a state that gsPaused fails.
  if (Game.State == gsPaused && command == cmdPause) {
    Game.State = Game.ResumeState;
    return;
  }
  switch (command) {
    case cmdNone:
      // cmdNone stops the hero only in gsPlaying, never in the middle of a dig.
      if (Game.State == gsPlaying) Game.Hero.Dir = reqStop;
      break;
    case cmdMoveLeft:
    case cmdMoveRight:
    case cmdMoveUp:
    case cmdMoveDown:
    case cmdDigLeft:
    case cmdDigRight:
      if (HeroActs()) Game.Hero.Dir = RequestFor(command);
      break;
    case cmdKillCavewright:
      if (HeroActs()) KillHero();
      break;
    case cmdPause:
      if (HeroActs()) {
        // The state is saved, so a pause taken during a dig resumes into the same dig.
        Game.ResumeState = Game.State;
        Game.State = gsPaused;
      }
      break;
    case cmdEndGame:
      // The game can also be ended before the first move of a level.
      if (Game.State == gsReady || HeroActs()) FinishGame();
      break;
    case cmdNextLevel:
      if (LevelRunning()) SkipLevel();
      break;
    case cmdExtraLife:
      if (LevelRunning()) ExtraLife();
      break;
    default: break;
  }
}

// Out-of-range numbers give "cmdUnknown" instead of reading past the table.
const char* CommandId(std::uint8_t command) { return command < kCommandCount ? kCommandIds[command] : "cmdUnknown"; }

int CommandFromId(const char* id) {
  // A linear search over the 17 names. Any other text, including "cmdUnknown", gives -1.
  for (int i = 0; i < kCommandCount; ++i)
    if (std::strcmp(id, kCommandIds[i]) == 0) return i;
  return -1;
}
