#include "engine/Invariants.h"

#include <cstdint>
#include <cstring>

#include "engine/Global.h"

namespace {
constexpr int kIrisMax = 650;  // open is 640; one step of 10 past it at most
constexpr std::size_t kMaxHoles = 20;

std::string Fault(const std::string& what, std::int64_t value) { return what + " is " + std::to_string(value); }

bool IsLevelState(std::uint8_t s) { return s == gsReady || s == gsPlaying || s == gsDigLeft || s == gsDigRight; }

// The level is on screen and its actors move or stand on it.
bool LevelOnScreen() {
  if (IsLevelState(Game.State)) return true;
  return Game.State == gsPaused && IsLevelState(Game.ResumeState);
}

// A level's set-up places the hero on his start tile; until one has (a
// first level without a start tile leaves him where the game record had
// him), he is nowhere, at pixel (0, 0), and the rules leave him there.
bool HeroPlaced() { return Game.Hero.X != 0 || Game.Hero.Y != 0; }

std::string ActorFault(const char* name, const TActor& a) {
  const std::string who = name;
  const int right = kFieldX + (kCols - 1) * kCellW;
  const int bottom = kFieldY + (kRows - 1) * kCellH;
  if (a.X < kFieldX || a.X > right || a.Y < kFieldY || a.Y > bottom)
    return who + " is off the grid at pixel (" + std::to_string(a.X) + ", " + std::to_string(a.Y) + ")";
  const bool onColumn = (a.X - kFieldX) % kCellW == 0;
  const bool onRow = (a.Y - kFieldY) % kCellH == 0;
  if (!onColumn && !onRow)
    return who + " is between rows and columns at pixel (" + std::to_string(a.X) + ", " + std::to_string(a.Y) + ")";
  if (a.Step < 0 || a.Step > 2) return Fault(who + "'s step", a.Step);
  if (a.State > asReborn) return Fault(who + "'s state", a.State);
  if (a.Step == 0 && !(onColumn && onRow))
    return who + " stands between cells at pixel (" + std::to_string(a.X) + ", " + std::to_string(a.Y) + ")";
  return {};
}
}  // namespace

std::string GameInvariantFault() {
  const std::uint8_t s = Game.State;
  if (s > gsDesigning) return Fault("the game state", s);
  if (s == gsPaused) {
    const std::uint8_t r = Game.ResumeState;
    if (!(IsLevelState(r) || r == gsLoading || r == gsEnding)) return Fault("the state a pause resumes", r);
  }
  if (Game.Lives < 0) return Fault("lives", Game.Lives);
  if (Game.Score < 0) return Fault("the score", Game.Score);
  if (Game.PendingScore < 0) return Fault("the points counting up", Game.PendingScore);
  if (Game.Level < 0) return Fault("the level number", Game.Level);
  if (Game.LevelOffset < 0) return Fault("the level offset", Game.LevelOffset);
  if (Game.LevelCount < 0) return Fault("the set's level count", Game.LevelCount);
  if (Game.GuardCount < 0 || Game.GuardCount > kMaxGuards) return Fault("the guard count", Game.GuardCount);
  if (Game.TreasureLeft < 0) return Fault("the chests left", Game.TreasureLeft);
  if ((s == gsLoading || s == gsEnding) && (Game.IrisSize < 0 || Game.IrisSize > kIrisMax))
    return Fault("the iris", Game.IrisSize);
  if (Game.Holes.size() > kMaxHoles) return Fault("the number of holes", static_cast<std::int64_t>(Game.Holes.size()));
  for (const THole& h : Game.Holes)
    if (h.Row < 1 || h.Row >= kRows || h.Col < 0 || h.Col >= kCols)
      return "a hole lies off the grid at row " + std::to_string(h.Row) + ", column " + std::to_string(h.Col);

  // While the iris closes the level number may still be the one before the
  // next (a resumed game, a new one over the game-over screen): the check
  // holds from the next level's loading on.
  const bool levelLoaded = s == gsLoading || IsLevelState(s) || s == gsPaused;
  if (levelLoaded) {
    const std::int64_t inSet = static_cast<std::int64_t>(Game.Level) - Game.LevelOffset;
    if (inSet < 1 || inSet > Game.LevelCount)
      return "level " + std::to_string(Game.Level) + " less offset " + std::to_string(Game.LevelOffset) +
             " is not in a set of " + std::to_string(Game.LevelCount);
  }
  if (!LevelOnScreen()) return {};

  if (HeroPlaced())
    if (std::string f = ActorFault("the hero", Game.Hero); !f.empty()) return f;
  int carried = 0;
  for (int i = 1; i <= Game.GuardCount; ++i) {
    const std::string name = "guard " + std::to_string(i);
    if (std::string f = ActorFault(name.c_str(), Game.Guards[i]); !f.empty()) return f;
    if (Game.Guards[i].HasTreasure) ++carried;
  }
  // Plain byte loops: the check runs after every frame of the fuzzers and
  // the soak, and costs more than the frame.
  const auto* tiles = reinterpret_cast<const std::uint8_t*>(&CurrentLevel.Tiles);
  int onGrid = 0;
  for (int k = 0; k < kRows * kCols; ++k) onGrid += tiles[k] == tlTreasure ? 1 : 0;
  if (Game.TreasureLeft != onGrid + carried)
    return "the chests left are " + std::to_string(Game.TreasureLeft) + " but " + std::to_string(onGrid) +
           " lie on the grid and the guards carry " + std::to_string(carried);
  // The flags are worked out again only when the tiles or the flags have
  // changed since the last sound check: most frames change neither.
  static TTileGrid checkedTiles{}, checkedFlags{};
  static bool checked = false;
  if (checked && std::memcmp(&checkedTiles, &CurrentLevel.Tiles, sizeof checkedTiles) == 0 &&
      std::memcmp(&checkedFlags, &CellFlags, sizeof checkedFlags) == 0)
    return {};
  TTileGrid flags;
  ComputeCellFlags(CurrentLevel.Tiles, flags);
  checked = false;
  if (std::memcmp(&flags, &CellFlags, sizeof flags) != 0) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (flags[r][c] != CellFlags[r][c])
          return "the cell flags of row " + std::to_string(r) + ", column " + std::to_string(c) + " are " +
                 std::to_string(CellFlags[r][c]) + " but its tiles give " + std::to_string(flags[r][c]);
  }
  checkedTiles = CurrentLevel.Tiles;
  checkedFlags = CellFlags;
  checked = true;
  return {};
}
