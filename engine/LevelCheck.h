// Looks at a level without playing it: the designer's rules (one Cavewright,
// at most five guards, a ladder in the two top rows) and whether the hero,
// moving as he does by the cell flags and ignoring the guards, can take every
// chest and then, with the hidden ladders shown, reach the top row. Used by
// `cavewright-levels check`, the solver's sense of distance, and the designer's
// report (as warnings).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Global.h"

struct TLevelCheck {
  std::vector<std::string> Errors;    // the level cannot be played as it stands
  std::vector<std::string> Warnings;  // allowed, but probably not meant
  bool Ok() const { return Errors.empty(); }
};

// alsoFrom as for PlayabilityWarnings below.
TLevelCheck CheckLevel(const TTileGrid& tiles, const std::vector<TCell>& alsoFrom = {});

// The reachability part alone, ignoring guards: a chest the hero cannot
// reach from his start, or (when every chest can be reached, and unless
// chestsOnly) no way to the top row once the hidden ladders are shown.
// Empty when the level has no hero. The designer lists these as warnings.
std::vector<std::string> ReachabilityFindings(const TTileGrid& tiles, bool chestsOnly = false);

// What makes a level weaker than it looks, never a reason to refuse it: a
// guard that can never leave its start cell, or is shut in where the hero
// can never meet it (none of its ways is one of the hero's, and the hero can
// dig no brick beside or under any of them); a ladder, bar or hidden ladder
// the hero can never reach, even digging and with the hidden ladders shown
// (one cell named per piece); an empty area of at least kSealedAreaMin cells
// that nobody can ever enter. Each names a cell. Empty when the level has no
// hero. CheckLevel lists these among its warnings, the designer among its
// findings. alsoFrom: cells the hero is known to reach in play beyond the
// checker's moves (where a replayed proof took him); the hero's reach
// starts from them too.
constexpr int kSealedAreaMin = 4;
std::vector<std::string> PlayabilityWarnings(const TTileGrid& tiles, const std::vector<TCell>& alsoFrom = {});

// One decision of a hero standing on a cell, ignoring guards: the cell where
// the next decision is made. Sideways is set for a run onto the cell (a chest
// over a gap is then not taken); Frames is how long it takes.
struct THeroStep {
  TCell To;
  bool Sideways = false;
  int Frames = 6;
};
// The steps from (row, col) by these tiles and their flags: climbing, running,
// hand over hand, falling, and digging the brick beside-below and dropping
// into it. A hero without support can only fall.
std::vector<THeroStep> HeroSteps(const TTileGrid& tiles, const TTileGrid& flags, int row, int col);

// Where a hero starting on `from` could take a chest (1), guards ignored.
TTileGrid TakeableFrom(const TTileGrid& tiles, TCell from);

// The hidden ladders turned into ladders, as after the last chest.
TTileGrid WithLaddersShown(const TTileGrid& tiles);

// Frames a hero needs at least to get from each cell to one of the target
// cells (a chest is "reached" where it would be taken); kUnreachable where
// he cannot.
constexpr int kUnreachable = 1 << 29;
using TDistanceGrid = std::array<std::array<int, kCols>, kRows>;
TDistanceGrid HeroDistances(const TTileGrid& tiles, const TTileGrid& targets);
// Targets: every chest, or (no chest in the grid) row 0 with the hidden ladders shown.
TDistanceGrid DistanceToGoal(const TTileGrid& tiles);
