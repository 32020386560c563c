// The level solver: finds a cavewright-sim script (a recording of key
// presses) that completes one level with the guards as they behave, by a
// beam search over the real rules. No SDL; callable from a tool, a test or
// the game (in a child process: it runs the engine's one global game, and
// puts back what it changed when it is done).
//
// A search node is the game at a moment where the hero decides; its children
// apply one command (left, right, up, down, dig left, dig right, stop) and run
// the frames up to the next decision at least one cell's time later. The game
// runs once per seed side by side, and a node where the hero dies under any
// seed is dropped, so a script found holds for every seed given. Nodes are
// ranked by chests left, then by the frames the hero needs at least to the
// next chest (or the top), ignoring guards. Equal games are searched once.
//
// Without a fixed beam the search widens: it runs rounds with beams of
// FirstBeam, three times that and so on up to MaxBeam, each first with
// PerPlace games per place and then with four times as many. A round ends
// when its beam runs dry or its best game has not come closer to the goal
// for 150 steps, until the budget (games searched and seconds) is spent.
// Easy levels are proven in a fraction of a second; hard ones get the wide
// beams; the games per place decide whether the beam can wait out guards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Global.h"

struct TSolverSettings {
  // The seeds the script must hold for, all at once.
  std::vector<std::uint64_t> Seeds{1, 2, 3};
  // Games kept per step; 0: the widening rounds.
  std::size_t Beam = 0;
  std::size_t FirstBeam = 200;
  std::size_t MaxBeam = 12800;
  // At most this many games per hero position and chest count in the beam.
  int PerPlace = 6;
  // Each count of chests left gets its own share of the beam.
  bool Layered = false;
  // A script that has not completed the level by this frame is given up.
  int MaxFrames = 6000;
  // The budget: games searched (the same answer on any machine) and seconds
  // (0: no limit on time).
  std::size_t MaxGames = 20000000;
  double Seconds = 60;
};

struct TSolverProgress {
  std::size_t Games = 0;  // searched so far, over every round
  int Round = 0;          // 1 for the first beam
  std::size_t Beam = 0;
  int Step = 0;        // of this round
  int Frame = 0;       // the best game's frame
  int ChestsLeft = 0;  // in the best game
  double Seconds = 0;
};
// Called every few thousand games searched (a few milliseconds) and when a
// round starts; returning false cancels the search.
using TSolverCallback = std::function<bool(const TSolverProgress&)>;

// One line of a script: the frame before which the command is applied.
using TScriptCommand = std::pair<int, std::uint8_t>;

struct TSolverResult {
  enum TStatus { Found, NotFound, Cancelled, Failed };
  TStatus Status = NotFound;
  // Failed: the level could not be opened. NotFound: what ran out.
  std::string Message;
  std::vector<TScriptCommand> Script;
  int EndFrame = 0;                  // the frame that completes the level
  std::vector<std::uint64_t> Holds;  // the seeds it was checked for, ascending
  std::size_t Games = 0;
  std::size_t Beam = 0;  // of the round that found it
  int Rounds = 0;
  double Seconds = 0;
};

// What a replay of a script with one seed shows: digs started, guards
// trapped, and the nearest a free guard came to the hero, in cells.
struct TSolutionStats {
  int Digs = 0;
  int Traps = 0;
  double Closest = 99;
};

class TLevelSolver {
 public:
  TLevelSolver();
  // Puts back the engine's globals and host as they were, and removes the
  // private copy of the level.
  ~TLevelSolver();
  TLevelSolver(const TLevelSolver&) = delete;
  TLevelSolver& operator=(const TLevelSolver&) = delete;

  // Level n of a set file (NAME.lms; read, never written: the solver plays a
  // private copy), or one level as drawn. False with a reason on bad input.
  bool Open(const std::string& setFile, int level, std::string& error);
  bool Open(const TLevelMap& level, std::string& error);

  TSolverResult Solve(const TSolverSettings& settings, const TSolverCallback& progress = {});

  // Plays a script from the start with one seed as cavewright-sim does: true
  // when the level is completed by its last frame plus 600.
  bool Replay(const std::vector<TScriptCommand>& script, std::uint64_t seed);
  TSolutionStats Measure(const std::vector<TScriptCommand>& script, std::uint64_t seed);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// The script file: a first line naming the level, the frame that completes it
// and the seeds it holds for, then "FRAME COMMAND" lines.
std::string SolutionText(const TSolverResult& result, const std::string& setName, int level);
