// The game record, the level being played, its cell flags, the actor record
// and the small geometry helpers shared by the hero, the guards and drawing.
// Everything here is plain data over one global game; no SDL, no drawing.
//
// Every mutable global of the program, in one list (the rest of the state
// lives in objects: the windows, the application, the timers):
//
//   Game, CurrentLevel, CellFlags   here: the game, the level in play and what
//                                   its cells allow. NewGame, StartSavedGame,
//                                   ReadLevel and RecomputeCellFlags set them;
//                                   ResetGameForPlayWindow when a play window
//                                   opens; the engine tests' ResetGame.
//   RedrawBackground                here: set by the rules, cleared by the frame.
//   SelectedMapSet, SelectedLevel,  here: what one dialog hands the next (the
//   DesignerLevel, NoticeText,      chosen set and level, the notice's text, the
//   ExtrasResumeState               state a pause returns to); set by the
//                                   dialogs that choose them.
//   DataFolders                     here: where the files live; SetUpDataFolders
//                                   at start; the tools and tests point it at
//                                   their own folders (TDataFolderScope).
//   HighScores, NewHighScoreRank,   engine/HighScores.h: the table shown and the
//   NewHighScoreName                entry being named; LoadHighScores,
//                                   EnterHighScore.
//   ResumeSlot                      engine/SavedGames.h: the saved game chosen
//                                   in Resume.
//   LevelTimeNote                   engine/BestTimes.h: "Level 012 in 0:41 - best
//                                   0:37" after a completed level; RecordLevelTime,
//                                   cleared by a new game and the next first move.
//   TLevelProof::Seconds,           design/Prove.h: the designer's proof budget
//   TLevelProof::SolverPath         and the solver's path; tests only.
//   the watch in progress           playwindow/Watch.cpp: one watch at a time;
//                                   WatchSolution, StopWatching.
//   FileLockWaitMs                  engine/FileLock.h: how long a write waits
//                                   for another copy's lock; tests only.
//   MusicIndex                      playwindow/Main.h: the next tune of the
//                                   shuffled list; the play window's music.
//   trace_detail::gOn               platform/Trace.h: CAVEWRIGHT_TRACE is on;
//                                   set once before main.
//
// State private to one file is reached only through that file's functions:
// the rules' host (engine/Host.h SetHost), the lock wait's hook
// (engine/FileLock.h SetFileLockWait), the mixer's device and tunes
// (platform/Audio.cpp), the fonts' and forms' folders (SetFontFolder,
// SetFormsFolder) and the application (TApplication::Instance).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Options.h"

// ---- geometry --------------------------------------------------------------
constexpr int kRows = 16;
constexpr int kCols = 28;
constexpr int kCellW = 20;
constexpr int kCellH = 22;
constexpr int kFieldX = 71;  // top-left pixel of the playfield
constexpr int kFieldY = 68;
constexpr int kMaxGuards = 5;
constexpr int kMapSetNameMax = 20;

// Adds to a count that must never wrap (score, men, level number, a level's
// completion count): it stops at the largest (or smallest) 32-bit value.
inline void AddCapped(std::int32_t& count, std::int64_t amount) {
  count = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(count) + amount, INT32_MIN, INT32_MAX));
}

// ---- tile codes ------------------------------------------------------------
enum TTile : std::uint8_t {
  tlEmpty = 0,
  tlDiggableFloor = 1,
  tlFloor = 2,
  tlLadder = 3,
  tlRope = 4,
  tlTrapDoor = 5,
  tlHiddenLadder = 6,
  tlTreasure = 7,
  tlGuard = 8,
  tlCavewright = 9,
  tlHole = 10,         // play only: an open hole
  tlGuardInHole = 11,  // play only: a hole holding a trapped guard
};

// ---- cell flags ------------------------------------------------------------
enum : std::uint8_t {
  CanClimbUp = 1,
  LadderBelow = 2,
  Unsupported = 4,
  CanWalkLeft = 8,
  CanWalkRight = 16,
  CanRopeLeft = 32,
  CanRopeRight = 64,
};

// ---- game states -----------------------------------------------------------
enum TGameState : std::uint8_t {
  gsNone = 0,
  gsLoading = 1,
  gsReady = 2,
  gsPlaying = 3,
  gsDigLeft = 4,
  gsDigRight = 5,
  gsEnding = 6,
  gsPaused = 7,
  gsGameOver = 8,
  gsDesigning = 9,
};

// ---- actor states ----------------------------------------------------------
enum TActorState : std::uint8_t {
  asWaiting = 0,
  asStandLeft = 1,
  asStand = 2,
  asStandRight = 3,
  asRunLeft = 4,
  asRunRight = 5,
  asRopeLeft = 6,
  asRopeRight = 7,
  asTrapped = 8,
  asClimbOut = 9,
  asClimbUp = 10,
  asClimbDown = 11,
  asFalling = 12,
  asHanging = 13,
  asDigLeft = 14,
  asDigRight = 15,
  asReborn = 16,
};

// ---- directions and the hero's requests --------------------------------------
enum TDirection : std::uint8_t {
  dirNone = 0,
  dirUp = 1,
  dirDown = 2,
  dirLeft = 3,
  dirRight = 4,
  reqDigLeft = 5,
  reqDigRight = 6,
  reqStop = 7,
};

// ---- records ---------------------------------------------------------------
using TTileGrid = std::array<std::array<std::uint8_t, kCols>, kRows>;

// One level: exactly one 468-byte record of a level map set file.
struct TLevelMap {
  std::int32_t Status = 0;  // 0 NOT TESTED, 1 TESTED OK, 2+ SOLVED
  std::array<std::uint8_t, 16> Reserved{};
  TTileGrid Tiles{};
  bool operator==(const TLevelMap&) const = default;
};

// The hero and each guard.
struct TActor {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool HasTreasure = false;
  std::int32_t HoleTime = 0;
  std::int32_t RebirthTime = 0;
  bool ExitHole = false;
  std::uint8_t State = asWaiting;
  std::uint8_t Dir = dirNone;
  std::int32_t Step = 0;
  std::int32_t Divider = 0;
};

// One dug hole; owned by Game.Holes, oldest first.
struct THole {
  std::int32_t Row = 0;
  std::int32_t Col = 0;
  std::int32_t OpenTime = 200;
  bool Digging = true;
  bool Closing = false;
  bool Done = false;
  std::int32_t Phase = 0;
  std::int32_t Tick = 3;
};

struct TGameRecord {
  std::uint8_t State = gsNone;
  std::uint8_t ResumeState = gsNone;
  bool ReplayLevel = false;
  std::uint8_t HoverButton = 0;
  std::string MapSetName;  // at most kMapSetNameMax characters
  std::int32_t Level = 0;
  std::int32_t LevelOffset = 0;
  std::int32_t LevelCount = 0;
  std::int32_t IrisSize = 0;
  std::int32_t GameOverPos = 0;
  std::int32_t GameOverStep = 0;
  std::int32_t GameOverCycles = 0;
  std::int32_t Score = 0;
  std::int32_t PendingScore = 0;
  bool ScoreEligible = false;
  // A cheat key changed this game: it can no longer be saved or enter the
  // high scores (ScoreEligible is false), and the refusals say so.
  bool Cheated = false;
  // A practice game, started at a level the player chose: it says so on
  // screen, is never offered to the high-score table and cannot be saved.
  bool Practice = false;
  std::int32_t TreasureLeft = 0;
  // Frames the level in play has been played since its first move (its
  // time, for the best times).
  std::int32_t LevelFrames = 0;
  std::int32_t Lives = 0;
  std::int32_t GuardCount = 0;
  std::array<TActor, kMaxGuards + 1> Guards{};  // 1-based: Guards[1..5]; [0] unused
  TActor Hero{};
  std::int32_t BlinkTime = 0;
  bool HeroVisible = false;
  std::vector<THole> Holes;  // capacity reserved up front: no allocation during play
  bool ShowDebug = false;
  bool EditProtected = false;
  // A demo is playing (recorded games shown by the start screen): nothing
  // the game would store is written, no completion count, no high score,
  // no options.
  bool Demo = false;
  TOptions Options{};
};

// Where the player's files and the sets live, each with a trailing
// separator: the options, settings, scores and saved games (Options); the
// sets, written there and read there first (LevelMaps); the shipped sets when
// the game keeps the player's apart (ShippedLevelMaps, empty when every set
// lives in LevelMaps). Chosen once at start (SetUpDataFolders,
// engine/UserData.h); the tools point them at the folders they are given.
struct TDataFolders {
  std::string Options;
  std::string LevelMaps;
  std::string ShippedLevelMaps;
};

extern TGameRecord Game;
extern TLevelMap CurrentLevel;
extern std::array<std::array<std::uint8_t, kCols>, kRows> CellFlags;

// Set whenever Background has changed; the next frame copies it over BackBuffer.
extern bool RedrawBackground;
// Hand-over values of the dialogs.
extern std::string SelectedMapSet;
extern std::int32_t SelectedLevel;
extern std::int32_t DesignerLevel;
extern std::string NoticeText;
extern std::uint8_t ExtrasResumeState;
extern TDataFolders DataFolders;

// ---- helpers ---------------------------------------------------------------
struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};
struct TCell {
  std::int32_t Row = 0;
  std::int32_t Col = 0;
  bool operator==(const TCell&) const = default;
};

TPoint CellToPixel(int row, int col);
TCell PixelToCell(int x, int y);
std::uint8_t StateDirection(std::uint8_t state);
TPoint StepOffset(std::uint8_t direction, int step);
void RecomputeCellFlags();
// The same rules over any grid, for tools that look at a level without playing it.
void ComputeCellFlags(const TTileGrid& tiles, TTileGrid& flags);
bool GuardBelow(int row, int col);

// Resets Game's play-window fields as a new play window does.
void ResetGameForPlayWindow();
// Cuts a map set name to the 20 characters the game record holds.
std::string CutMapSetName(const std::string& name);
// The text of a game state as the diagnostics overlay shows it.
const char* GameStateName(std::uint8_t state);
// Identifier of a state or direction, as the simulator prints them.
const char* GameStateId(std::uint8_t state);
const char* ActorStateId(std::uint8_t state);
