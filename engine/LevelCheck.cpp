#include "engine/LevelCheck.h"

#include <deque>

namespace {

constexpr int kMoveFrames = 6;  // one cell: three steps on every second frame
constexpr int kDigFrames = 19;  // the dig (12 frames), then the step into the hole

bool HeldByOwnTile(std::uint8_t t) { return t == tlLadder || t == tlRope; }

// The dig rules of the hero without guards: brick below-left (or right),
// the cell above it open, and the hero held where he stands.
bool CanDigBeside(const TTileGrid& t, int row, int col, int side) {
  const int c = col + side;
  if (row >= kRows - 1 || c < 0 || c >= kCols) return false;
  if (t[row + 1][c] != tlDiggableFloor) return false;
  if (t[row + 1][col] == tlHole) return false;
  const std::uint8_t under = t[row + 1][col];
  if ((under == tlEmpty || under == tlTrapDoor) && !HeldByOwnTile(t[row][col])) return false;
  const std::uint8_t above = t[row][c];
  return above == tlEmpty || above == tlHiddenLadder || above == tlHole;
}

// The level as play starts it: start tiles are empty cells.
TTileGrid Cleared(const TTileGrid& tiles) {
  TTileGrid t = tiles;
  for (auto& row : t)
    for (auto& cell : row)
      if (cell == tlCavewright || cell == tlGuard) cell = tlEmpty;
  return t;
}

int Count(const TTileGrid& t, std::uint8_t tile, int rows) {
  int n = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (t[r][c] == tile) ++n;
  return n;
}

std::string At(int row, int col) { return "row " + std::to_string(row + 1) + " column " + std::to_string(col + 1); }

// The hero's start: the first start tile in reading order, as the level set-up leaves it.
bool FindHero(const TTileGrid& t, TCell& out) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (t[r][c] == tlCavewright) {
        out = {r, c};
        return true;
      }
  return false;
}

using TSeen = std::array<std::array<bool, kCols>, kRows>;

// Every cell where the hero can make a decision, starting from these cells.
// A chest is taken on a cell he stands on, climbs or falls into, not on one
// he runs into over a gap (taken[] says where a chest would be taken).
// Without dig, the ways of a guard, who never digs.
void Reach(const TTileGrid& t, const std::vector<TCell>& from, TSeen& seen, TSeen* taken, bool dig = true) {
  TTileGrid flags;
  ComputeCellFlags(t, flags);
  seen = {};
  if (taken) *taken = {};
  std::deque<TCell> queue;
  const auto visit = [&](TCell cell, bool sideways) {
    if (taken && (!sideways || !(flags[cell.Row][cell.Col] & Unsupported))) (*taken)[cell.Row][cell.Col] = true;
    if (seen[cell.Row][cell.Col]) return;
    seen[cell.Row][cell.Col] = true;
    queue.push_back(cell);
  };
  for (const TCell& c : from) visit(c, false);
  while (!queue.empty()) {
    const TCell cell = queue.front();
    queue.pop_front();
    for (const THeroStep& s : HeroSteps(t, flags, cell.Row, cell.Col))
      if (dig || s.Frames == kMoveFrames) visit(s.To, s.Sideways);
  }
}

}  // namespace

std::vector<THeroStep> HeroSteps(const TTileGrid& t, const TTileGrid& flags, int row, int col) {
  std::vector<THeroStep> steps;
  const std::uint8_t f = flags[row][col];
  const std::uint8_t own = t[row][col];
  if ((f & Unsupported) && !HeldByOwnTile(own)) {
    steps.push_back({{row + 1, col}, false, kMoveFrames});
    return steps;
  }
  if (f & CanClimbUp) steps.push_back({{row - 1, col}, false, kMoveFrames});
  if ((f & Unsupported) || (f & LadderBelow)) steps.push_back({{row + 1, col}, false, kMoveFrames});
  if (f & CanRopeLeft) steps.push_back({{row, col - 1}, false, kMoveFrames});
  else if (f & CanWalkLeft) steps.push_back({{row, col - 1}, true, kMoveFrames});
  if (f & CanRopeRight) steps.push_back({{row, col + 1}, false, kMoveFrames});
  else if (f & CanWalkRight) steps.push_back({{row, col + 1}, true, kMoveFrames});
  // Digging: the brick becomes a hole; stepping over it drops the hero in.
  for (const int side : {-1, +1})
    if (CanDigBeside(t, row, col, side)) steps.push_back({{row + 1, col + side}, false, kDigFrames});
  return steps;
}

TTileGrid TakeableFrom(const TTileGrid& tiles, TCell from) {
  TSeen seen, taken;
  Reach(Cleared(tiles), {from}, seen, &taken);
  TTileGrid out{};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) out[r][c] = taken[r][c] ? 1 : 0;
  return out;
}

TTileGrid WithLaddersShown(const TTileGrid& tiles) {
  TTileGrid t = tiles;
  for (auto& row : t)
    for (auto& cell : row)
      if (cell == tlHiddenLadder) cell = tlLadder;
  return t;
}

TDistanceGrid HeroDistances(const TTileGrid& tiles, const TTileGrid& targets) {
  const TTileGrid t = Cleared(tiles);
  TTileGrid flags;
  ComputeCellFlags(t, flags);
  std::array<std::array<std::vector<THeroStep>, kCols>, kRows> steps;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) steps[r][c] = HeroSteps(t, flags, r, c);
  // dist: arriving on the cell by a climb, a fall or standing there; a run
  // onto a target over a gap does not take it, and costs what leaving it does.
  TDistanceGrid dist, onward;
  for (auto& row : dist) row.fill(kUnreachable);
  for (auto& row : onward) row.fill(kUnreachable);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (targets[r][c]) dist[r][c] = 0;
  const auto sidewaysValue = [&](const TCell& to) {
    const bool missed = targets[to.Row][to.Col] && (flags[to.Row][to.Col] & Unsupported);
    return missed ? onward[to.Row][to.Col] : dist[to.Row][to.Col];
  };
  // Relax until nothing changes: a few hundred cells with a handful of steps each.
  for (bool changed = true; changed;) {
    changed = false;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        int best = kUnreachable;
        for (const THeroStep& s : steps[r][c]) {
          const int v = s.Sideways ? sidewaysValue(s.To) : dist[s.To.Row][s.To.Col];
          if (v < kUnreachable && v + s.Frames < best) best = v + s.Frames;
        }
        if (best < onward[r][c]) {
          onward[r][c] = best;
          changed = true;
        }
        if (!targets[r][c] && best < dist[r][c]) {
          dist[r][c] = best;
          changed = true;
        }
      }
  }
  return dist;
}

TDistanceGrid DistanceToGoal(const TTileGrid& tiles) {
  TTileGrid targets{};
  bool chests = false;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (tiles[r][c] == tlTreasure) {
        targets[r][c] = 1;
        chests = true;
      }
  if (chests) return HeroDistances(tiles, targets);
  for (int c = 0; c < kCols; ++c) targets[0][c] = 1;
  return HeroDistances(WithLaddersShown(tiles), targets);
}

std::vector<std::string> ReachabilityFindings(const TTileGrid& tiles, bool chestsOnly) {
  std::vector<std::string> out;
  TCell hero;
  if (!FindHero(tiles, hero)) return out;
  const TTileGrid t = Cleared(tiles);
  TSeen seen, taken;
  Reach(t, {hero}, seen, &taken);
  std::vector<TCell> chestCells;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (t[r][c] == tlTreasure) {
        if (!taken[r][c]) out.push_back("the chest at " + At(r, c) + " cannot be reached");
        else chestCells.push_back({r, c});
      }
  if (chestsOnly || !out.empty()) return out;

  // With every chest taken the hidden ladders appear; the hero may be on any
  // chest's cell when that happens, so the top must be reachable from each.
  const TTileGrid shown = WithLaddersShown(t);
  const std::vector<TCell> starts = chestCells.empty() ? std::vector<TCell>{hero} : chestCells;
  for (const TCell& s : starts) {
    TSeen up;
    Reach(shown, {s}, up, nullptr);
    bool top = false;
    for (int c = 0; c < kCols; ++c) top = top || up[0][c];
    if (!top) {
      out.push_back(chestCells.empty() ? std::string("no way to the top row")
                                       : "no way to the top row from the chest at " + At(s.Row, s.Col));
      break;
    }
  }
  return out;
}

namespace {

bool Solid(std::uint8_t t) { return t == tlDiggableFloor || t == tlFloor; }

// Every cell the hero can ever stand in or pass: from his start, digging
// where he may, and again from there once the hidden ladders are shown.
TSeen HeroEverReaches(const TTileGrid& t, TCell hero, const std::vector<TCell>& alsoFrom) {
  TSeen before, after;
  std::vector<TCell> start{hero};
  for (const TCell& c : alsoFrom)
    if (c.Row >= 0 && c.Row < kRows && c.Col >= 0 && c.Col < kCols) start.push_back(c);
  Reach(t, start, before, nullptr);
  std::vector<TCell> from;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (before[r][c]) from.push_back({r, c});
  Reach(WithLaddersShown(t), from, after, nullptr);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) after[r][c] = after[r][c] || before[r][c];
  return after;
}

// A brick the hero can open: one he can dig from some cell he reaches.
TSeen Diggable(const TTileGrid& t, const TSeen& hero) {
  TSeen out{};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (hero[r][c])
        for (const int side : {-1, +1})
          if (CanDigBeside(t, r, c, side)) out[r + 1][c + side] = true;
  return out;
}

// Cells of the same kind joined side by side, among those marked; calls
// found(first cell in reading order, size) for each group.
template <typename F>
void Groups(const TSeen& marked, const TTileGrid& t, F found) {
  TSeen done{};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (!marked[r][c] || done[r][c]) continue;
      int size = 0;
      std::deque<TCell> queue{{r, c}};
      done[r][c] = true;
      while (!queue.empty()) {
        const TCell x = queue.front();
        queue.pop_front();
        ++size;
        const TCell next[] = {{x.Row - 1, x.Col}, {x.Row + 1, x.Col}, {x.Row, x.Col - 1}, {x.Row, x.Col + 1}};
        for (const TCell& n : next)
          if (n.Row >= 0 && n.Row < kRows && n.Col >= 0 && n.Col < kCols && marked[n.Row][n.Col] &&
              !done[n.Row][n.Col] && t[n.Row][n.Col] == t[r][c]) {
            done[n.Row][n.Col] = true;
            queue.push_back(n);
          }
      }
      found(TCell{r, c}, size);
    }
}

}  // namespace

std::vector<std::string> PlayabilityWarnings(const TTileGrid& tiles, const std::vector<TCell>& alsoFrom) {
  std::vector<std::string> out;
  TCell hero;
  if (!FindHero(tiles, hero)) return out;
  const TTileGrid t = Cleared(tiles);
  const TSeen heroCells = HeroEverReaches(t, hero, alsoFrom);
  const TSeen diggable = Diggable(t, heroCells);

  // Guards move by the hero's rules but never dig. One that has no move from
  // its start cell stays there unless the hero opens a brick beside or under it.
  TSeen anyone = heroCells;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (tiles[r][c] != tlGuard) continue;
      TSeen guardCells;
      Reach(t, {{r, c}}, guardCells, nullptr, false);
      // Where it goes, it meets the hero, or the hero opens a brick beside
      // or under it: it falls into the hole or walks out through it. A guard
      // with no move at all stays put even where the hero can come to it
      // (dropping from a bar onto its head): only an opened brick frees it.
      bool meets = false, opens = false, alone = true;
      for (int gr = 0; gr < kRows; ++gr)
        for (int gc = 0; gc < kCols; ++gc) {
          if (!guardCells[gr][gc]) continue;
          anyone[gr][gc] = true;
          alone = alone && gr == r && gc == c;
          meets = meets || heroCells[gr][gc];
          opens = opens || (gc > 0 && diggable[gr][gc - 1]) || (gc + 1 < kCols && diggable[gr][gc + 1]) ||
                  (gr + 1 < kRows && diggable[gr + 1][gc]);
        }
      if (opens || (meets && !alone)) continue;
      out.push_back("the guard at " + At(r, c) +
                    (alone ? " can never leave its cell" : " is shut in where the hero can never meet it"));
    }

  TSeen props{};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const std::uint8_t x = t[r][c];
      props[r][c] = (x == tlLadder || x == tlRope || x == tlHiddenLadder) && !heroCells[r][c];
    }
  Groups(props, t, [&](TCell at, int) {
    const std::uint8_t x = t[at.Row][at.Col];
    const char* what = x == tlLadder ? "ladder" : x == tlRope ? "bar" : "hidden ladder";
    out.push_back(std::string("the ") + what + " at " + At(at.Row, at.Col) + " can never be reached");
  });

  // Open space joined to where someone can go is not sealed, even if nobody
  // stands in it (the air above a floor); bricks the hero can dig are open.
  TSeen open = anyone;
  std::deque<TCell> queue;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (open[r][c]) queue.push_back({r, c});
  while (!queue.empty()) {
    const TCell x = queue.front();
    queue.pop_front();
    const TCell next[] = {{x.Row - 1, x.Col}, {x.Row + 1, x.Col}, {x.Row, x.Col - 1}, {x.Row, x.Col + 1}};
    for (const TCell& n : next)
      if (n.Row >= 0 && n.Row < kRows && n.Col >= 0 && n.Col < kCols && !open[n.Row][n.Col] &&
          (!Solid(t[n.Row][n.Col]) || diggable[n.Row][n.Col])) {
        open[n.Row][n.Col] = true;
        queue.push_back(n);
      }
  }
  TSeen sealed{};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) sealed[r][c] = t[r][c] == tlEmpty && !open[r][c];
  Groups(sealed, t, [&](TCell at, int size) {
    if (size >= kSealedAreaMin)
      out.push_back("a sealed empty area of " + std::to_string(size) + " cells at " + At(at.Row, at.Col));
  });
  return out;
}

TLevelCheck CheckLevel(const TTileGrid& tiles, const std::vector<TCell>& alsoFrom) {
  TLevelCheck out;
  const int heroes = Count(tiles, tlCavewright, kRows);
  const int guards = Count(tiles, tlGuard, kRows);
  const int topLadders = Count(tiles, tlLadder, 2) + Count(tiles, tlHiddenLadder, 2);
  const int chests = Count(tiles, tlTreasure, kRows);
  if (heroes == 0) out.Errors.push_back("no Cavewright");
  else if (heroes > 1) out.Errors.push_back(std::to_string(heroes) + " Cavewrights (there must be one)");
  if (guards > kMaxGuards) out.Errors.push_back(std::to_string(guards) + " guards (at most five)");
  if (topLadders == 0) out.Errors.push_back("no ladder or hidden ladder in the two top rows");
  if (guards == 0) out.Warnings.push_back("no guards");
  if (chests == 0) out.Warnings.push_back("no chest");

  const std::vector<std::string> reach = ReachabilityFindings(tiles, !out.Errors.empty());
  out.Errors.insert(out.Errors.end(), reach.begin(), reach.end());
  if (heroes == 1) {
    const std::vector<std::string> weak = PlayabilityWarnings(tiles, alsoFrom);
    out.Warnings.insert(out.Warnings.end(), weak.begin(), weak.end());
  }
  return out;
}
