// Guards: scheduling, the chase planner, moves, traps, chests, touching the hero.
//
// Every guard acts on one frame out of three and crosses a cell in three
// acting frames. On a cell boundary it decides afresh from the grid and the
// hero's position; nothing is cached between decisions and nothing is
// allocated during play (the planners share one fixed scratch table).
#include "engine/Guards.h"

#include <algorithm>

#include "engine/Holes.h"
#include "engine/Host.h"

namespace {

constexpr int kNoReach = 99;  // "no way here"; every real depth or height is below it

// Per-column reach shared by PlanDescent and PlanClimb; each fills it before use.
std::array<std::int32_t, kCols> ColumnReach{};

std::uint8_t TileAt(int row, int col) { return CurrentLevel.Tiles[row][col]; }

// Brick, floor and trap door: the tiles that stop a walk and block a side step.
bool IsSolid(std::uint8_t t) { return t == tlDiggableFloor || t == tlFloor || t == tlTrapDoor; }
bool IsLadderOrRope(std::uint8_t t) { return t == tlLadder || t == tlRope; }
// Tiles a guard may step onto sideways from another guard's head, and the
// tiles beside a ladder that leave a way off it.
bool IsOpenSide(std::uint8_t t) {
  return t == tlEmpty || t == tlLadder || t == tlRope || t == tlHiddenLadder || t == tlTreasure || t == tlHole;
}

int ActiveGuards() { return std::clamp<int>(Game.GuardCount, 0, kMaxGuards); }
bool ValidGuard(int i) { return i >= 1 && i <= kMaxGuards; }

// The grid cell of an actor. Rules keep actors on the grid; the clamp only
// makes sure a stray position (say, from a damaged saved game) never turns
// into an index outside it.
TCell GridCell(const TActor& a) {
  TCell c = PixelToCell(a.X, a.Y);
  c.Row = std::clamp<int>(c.Row, 0, kRows - 1);
  c.Col = std::clamp<int>(c.Col, 0, kCols - 1);
  return c;
}

void Shift(TActor& a, std::uint8_t dir, int step) {
  const TPoint d = StepOffset(dir, step);
  a.X += d.X;
  a.Y += d.Y;
}

// The first column c walking outward from col (inclusive) to the edge whose
// reach equals target; returns the distance, or kNoReach.
int NearestExact(int col, int edge, int target) {
  const int step = edge < col ? -1 : 1;
  for (int c = col;; c += step) {
    if (ColumnReach[c] == target) return c < col ? col - c : c - col;
    if (c == edge) return kNoReach;
  }
}

// Walking outward from col to the edge over columns whose reach lies strictly
// between lo and hi, keeps the best one by better(reach, best), the nearest
// among equals. Gives the distance (kNoReach when none) and the reach kept
// (noneReach when none).
template <typename Better>
void BestInRange(int col, int edge, int lo, int hi, int noneReach, Better better, int& dist, int& reach) {
  dist = kNoReach;
  reach = noneReach;
  const int step = edge < col ? -1 : 1;
  for (int c = col;; c += step) {
    const int r = ColumnReach[c];
    if (r > lo && r < hi && (dist == kNoReach || better(r, reach))) {
      dist = c < col ? col - c : c - col;
      reach = r;
    }
    if (c == edge) return;
  }
}

// Direction toward the nearer of two columns: on the spot gives `here`,
// a tie goes right.
std::uint8_t ByDistance(int l, int r, std::uint8_t here) {
  if (std::min(l, r) == 0) return here;
  return l < r ? dirLeft : dirRight;
}

// Down on the spot; between sides of equal reach the nearer; otherwise the
// side whose reach wins (the greater when greaterWins, else the smaller).
std::uint8_t ByReach(int l, int r, int bl, int br, bool greaterWins) {
  if (std::min(l, r) == 0) return dirDown;
  if (bl == br) return l < r ? dirLeft : dirRight;
  return (greaterWins ? bl > br : bl < br) ? dirLeft : dirRight;
}

// The sideways step of a guard that has just climbed out of its hole.
void LeaveHole(TActor& g, int row, int col) {
  if (g.X > Game.Hero.X) {
    if (col != 0) {
      if (!IsSolid(TileAt(row, col - 1))) g.State = asRunLeft;
      else if (col != kCols - 1) g.State = IsSolid(TileAt(row, col + 1)) ? asStand : asRunRight;
    }
  } else {
    if (col != kCols - 1) {
      if (!IsSolid(TileAt(row, col + 1))) g.State = asRunRight;
      else if (col != 0) g.State = IsSolid(TileAt(row, col - 1)) ? asStand : asRunLeft;
    }
  }
  // At an edge column the guard keeps climbing; from row 0 there is nowhere
  // to climb to, so it stays standing in row 0.
  if (StateDirection(g.State) == dirUp && row == 0) g.State = asStand;
  g.Dir = StateDirection(g.State);
  g.ExitHole = false;
  Shift(g, g.Dir, 0);
  g.Step = 1;
}

// A guard on a cell boundary: hole, chests, then the chase and the move.
void GuardDecision(int i, TRandom& rng) {
  TActor& g = Game.Guards[i];
  const TCell cell = GridCell(g);
  const int row = cell.Row, col = cell.Col;
  auto& tiles = CurrentLevel.Tiles;
  const std::uint8_t t = tiles[row][col];
  const std::uint8_t f = CellFlags[row][col];

  if (g.ExitHole) {
    LeaveHole(g, row, col);
    return;
  }

  if (t == tlHole && g.Dir == dirDown) {
    tiles[row][col] = tlGuardInHole;
    g.State = asTrapped;
    g.HoleTime = 70;
    AddCapped(Game.PendingScore, 75);
    if (g.HasTreasure && row > 0 && tiles[row - 1][col] == tlEmpty) {
      tiles[row - 1][col] = tlTreasure;
      Host().DrawCell(row - 1, col);
      g.HasTreasure = false;
    }
    RecomputeCellFlags();
    return;
  }

  const bool running = g.State == asRunLeft || g.State == asRunRight;
  // Chests: the pick-up draw comes first, then (while carrying) the drop
  // draw, which is made on every decision whether or not the cell qualifies.
  // A chest just picked up may be put back at once: its cell is empty now.
  if (t == tlTreasure && !g.HasTreasure && !((f & Unsupported) && running)) {
    if (rng.Next(100) < 95) {
      tiles[row][col] = tlEmpty;
      Host().DrawCell(row, col);
      g.HasTreasure = true;
    }
  }
  if (g.HasTreasure) {
    const int draw = rng.Next(100);
    if (draw < 5 && tiles[row][col] == tlEmpty && !(f & Unsupported) && running) {
      tiles[row][col] = tlTreasure;
      Host().DrawCell(row, col);
      g.HasTreasure = false;
    }
  }

  const std::uint8_t d = ChooseGuardDirection(i);
  g.Dir = d;
  std::uint8_t w;
  if (d != dirNone) {
    if (f & Unsupported) {
      if (IsLadderOrRope(t)) {
        w = d;
      } else if (GuardBelow(row, col)) {
        const bool heroFalling = Game.Hero.State == asFalling;
        if (d == dirLeft && heroFalling && HeroAt(row, col - 1)) w = dirDown;
        else if (d == dirRight && heroFalling && HeroAt(row, col + 1)) w = dirDown;
        else w = d;
      } else {
        w = dirDown;
      }
    } else if (HeroBelowOnLadder(row, col)) {
      w = dirUp;
    } else {
      w = d;
    }
  } else {
    w = StateDirection(g.State);
    if (t == tlRope && w == dirDown) w = dirNone;
  }

  std::uint8_t newState = asStand;
  if (TryGuardMove(i, w, newState)) {
    Shift(g, w, 0);
    g.Dir = w;
    g.State = newState;
    g.Step = 1;
  } else if (g.State == asRunLeft) {
    g.State = asStandLeft;
  } else if (g.State == asRunRight) {
    g.State = asStandRight;
  } else {
    g.State = asStand;
  }
}

}  // namespace

void UpdateGuards(TRandom& rng) {
  const int n = ActiveGuards();
  for (int i = 1; i <= n; ++i) UpdateGuard(i, rng);
}

void UpdateGuard(int i, TRandom& rng) {
  if (Game.State != gsPlaying && Game.State != gsDigLeft && Game.State != gsDigRight) return;
  if (!ValidGuard(i)) return;
  TActor& g = Game.Guards[i];
  switch (g.State) {
    case asReborn:
      if (--g.RebirthTime <= 0) g.State = asStand;
      return;
    case asTrapped: {
      if (--g.HoleTime > 0) return;
      const TCell cell = GridCell(g);
      auto& tile = CurrentLevel.Tiles[cell.Row][cell.Col];
      if (tile == tlGuardInHole) tile = tlHole;
      Shift(g, dirUp, g.Step);
      g.State = asClimbOut;
      g.Step = 1;
      g.ExitHole = true;
      RecomputeCellFlags();
      return;
    }
    case asStandLeft:
    case asStand:
    case asStandRight:
    case asRunLeft:
    case asRunRight:
    case asRopeLeft:
    case asRopeRight:
    case asClimbOut:
    case asClimbUp:
    case asClimbDown:
    case asFalling:
    case asHanging: break;
    default:  // waiting, or a state a guard never has: stand still
      return;
  }
  g.Divider = (g.Divider + 2) % 3;
  if (g.Step != 0) {
    if (g.Divider == 0) {
      Shift(g, StateDirection(g.State), g.Step);
      g.Step = (g.Step + 1) % 3;
    }
    return;
  }
  if (g.Divider != 0) return;
  GuardDecision(i, rng);
}

std::uint8_t ChooseGuardDirection(int i) {
  if (!ValidGuard(i)) return dirNone;
  TActor& g = Game.Guards[i];
  const TCell gc = GridCell(g);
  const TCell hc = PixelToCell(Game.Hero.X, Game.Hero.Y);
  const std::uint8_t flags = CellFlags[gc.Row][gc.Col];

  if (g.State == asFalling && flags == Unsupported) return dirDown;

  std::uint8_t dir = dirNone;
  if (gc.Row == hc.Row) {
    const bool atLadder = TileAt(gc.Row, gc.Col) == tlLadder || (flags & LadderBelow);
    const bool toRight = gc.Col < hc.Col;
    const bool pit = toRight ? PitBetween(gc.Row, gc.Col, hc.Col) : PitBetween(gc.Row, hc.Col, gc.Col);
    if (atLadder && pit) {
      g.State = asStand;
      return dirNone;
    }
    return toRight ? dirRight : dirLeft;
  }
  if (gc.Row < hc.Row) {
    if (LadderChase(gc.Row, gc.Col, dir)) return dir;
    if (PlanDescent(gc.Row, gc.Col, dir, false)) return dir;
    if (PlanClimb(gc.Row, gc.Col, dir, false)) return dir;
    return dirNone;
  }
  if (PlanClimb(gc.Row, gc.Col, dir, false)) return dir;
  if (PlanDescent(gc.Row, gc.Col, dir, false)) return dir;
  return dirNone;
}

bool TryGuardMove(int i, std::uint8_t& dir, std::uint8_t& newState) {
  newState = asStand;
  if (!ValidGuard(i)) return false;
  const TCell cell = GridCell(Game.Guards[i]);
  const int row = cell.Row, col = cell.Col;
  const std::uint8_t f = CellFlags[row][col];
  const std::uint8_t t = TileAt(row, col);

  switch (dir) {
    case dirUp:
      if (GuardBlocked(i, dirUp)) return false;
      if ((f & Unsupported) && t != tlLadder) {
        newState = asFalling;
        dir = dirDown;
        return true;
      }
      if (f & CanClimbUp) {
        newState = asClimbUp;
        return true;
      }
      return false;

    case dirDown:
      if (GuardBlocked(i, dirDown)) return false;
      if (f & LadderBelow) {
        newState = asClimbDown;
        return true;
      }
      if (f & Unsupported) {
        newState = asFalling;
        return true;
      }
      // Standing on ground the guard cannot go down: it copies the hero's
      // current request sideways instead.
      if (Game.Hero.Dir == dirLeft) {
        if (f & CanWalkLeft) newState = asRunLeft;
        else if (f & CanRopeLeft) newState = asRopeLeft;
        else return false;
        dir = dirLeft;
        return true;
      }
      if (Game.Hero.Dir == dirRight) {
        if (f & CanWalkRight) newState = asRunRight;
        else if (f & CanRopeRight) newState = asRopeRight;
        else return false;
        dir = dirRight;
        return true;
      }
      return false;

    case dirLeft:
    case dirRight: {
      const bool left = dir == dirLeft;
      if (GuardBlocked(i, dir)) return false;
      if (f & (left ? CanRopeLeft : CanRopeRight)) {
        newState = left ? asRopeLeft : asRopeRight;
        return true;
      }
      if (f & (left ? CanWalkLeft : CanWalkRight)) {
        newState = left ? asRunLeft : asRunRight;
        return true;
      }
      if ((f & Unsupported) && t != tlLadder) {
        if (GuardBelow(row, col)) {
          // Walking off another guard's head onto an open cell beside it.
          const int side = left ? col - 1 : col + 1;
          if (side < 0 || side >= kCols || !IsOpenSide(TileAt(row, side))) return false;
          newState = left ? asRunLeft : asRunRight;
          return true;
        }
        newState = asFalling;
        dir = dirDown;
        return true;
      }
      return false;
    }

    default: return false;
  }
}

bool GuardBlocked(int i, std::uint8_t dir) {
  if (!ValidGuard(i)) return false;
  const TActor& g = Game.Guards[i];
  int x = g.X, y = g.Y;
  switch (dir) {
    case dirLeft: x -= kCellW; break;
    case dirRight: x += kCellW; break;
    case dirUp: y -= kCellH; break;
    case dirDown: y += kCellH; break;
    default: break;
  }
  const TBox moved{x, y, x + kCellW - 1, y + kCellH - 1};
  const int n = ActiveGuards();
  for (int j = 1; j <= n; ++j) {
    if (j == i) continue;
    const TActor& o = Game.Guards[j];
    if (BoxesOverlap(moved, {o.X, o.Y, o.X + kCellW - 1, o.Y + kCellH - 1})) return true;
  }
  return false;
}

bool BoxesOverlap(const TBox& a, const TBox& b) {
  return !(a.Left > b.Right || a.Right < b.Left || a.Top > b.Bottom || a.Bottom < b.Top);
}

bool HeroAt(int row, int col) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return false;
  return PixelToCell(Game.Hero.X, Game.Hero.Y) == TCell{row, col};
}

int GuardAt(int row, int col) {
  const int n = ActiveGuards();
  for (int i = 1; i <= n; ++i) {
    if (PixelToCell(Game.Guards[i].X, Game.Guards[i].Y) == TCell{row, col}) return i;
  }
  return 0;
}

bool HeroBelowOnLadder(int row, int col) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return false;
  if (TileAt(row, col) != tlLadder) return false;
  int r = row + 1;
  for (; r < kRows; ++r) {
    if (HeroAt(r, col)) break;
    if (TileAt(r, col) != tlLadder) return false;
  }
  if (r >= kRows - 1) return false;  // hero not found, or in row 15 with no ladder below
  if (TileAt(r + 1, col) != tlLadder) return false;
  if (col > 0 && IsSolid(TileAt(r, col - 1))) return false;
  if (col < kCols - 1 && IsSolid(TileAt(r, col + 1))) return false;
  return true;
}

bool LadderChase(int row, int col, std::uint8_t& dir) {
  // Is there a ladder down from this row, reachable on foot, with the hero
  // hanging mid-ladder below in open space?
  auto searchDown = [&](int step, int edge) {
    for (int c = col;; c += step) {
      const std::uint8_t f = CellFlags[row][c];
      if (f & LadderBelow) {
        if (HeroBelowOnLadder(row + 1, c)) return true;
      } else if (IsSolid(TileAt(row, c)) || (f & Unsupported)) {
        return false;
      }
      if (c == edge) return false;
    }
  };
  if (!searchDown(-1, 0) && !searchDown(1, kCols - 1)) return false;

  // Then head for a ladder in the guard's own row and go up it; the left
  // side is searched first.
  auto searchLadder = [&](int step, int edge, std::uint8_t side) {
    for (int c = col;; c += step) {
      const std::uint8_t t = TileAt(row, c);
      if (t == tlLadder) {
        dir = c == col ? std::uint8_t{dirUp} : side;
        return true;
      }
      if (IsSolid(t) || (CellFlags[row][c] & Unsupported)) return false;
      if (c == edge) return false;
    }
  };
  if (searchLadder(-1, 0, dirLeft) || searchLadder(1, kCols - 1, dirRight)) return true;
  dir = dirNone;
  return false;
}

bool PitBetween(int row, int c1, int c2) {
  if (row < 0 || row >= kRows - 1) return false;
  if (c2 - c1 < 2) return false;
  for (int c = std::max(c1 + 1, 0); c < c2 && c < kCols; ++c) {
    if ((CellFlags[row][c] & Unsupported) && !IsLadderOrRope(TileAt(row, c)) && TileAt(row + 1, c) == tlEmpty)
      return true;
  }
  return false;
}

int DescentDepth(int row, int col) {
  const int hr = PixelToCell(Game.Hero.X, Game.Hero.Y).Row;
  int n = 0;
  for (int r = row; r < kRows; ++r) {
    // Row 15 has no way down and no row below to stand on, so the side-exit
    // test is skipped there (it cannot change the result).
    if (r == hr && r < kRows - 1 && IsLadderOrRope(TileAt(r, col))) {
      const bool exitLeft = col > 0 && IsOpenSide(TileAt(r, col - 1)) && IsSolid(TileAt(r + 1, col - 1));
      const bool exitRight = col < kCols - 1 && IsOpenSide(TileAt(r, col + 1)) && IsSolid(TileAt(r + 1, col + 1));
      if (exitLeft || exitRight) break;
    }
    if (!(CellFlags[r][col] & (LadderBelow | Unsupported))) break;
    ++n;
  }
  return n;
}

int ClimbHeight(int row, int col) {
  const int hr = PixelToCell(Game.Hero.X, Game.Hero.Y).Row;
  int n = 0;
  for (int r = row; r >= 0; --r) {
    if (r == hr) {
      auto exitAt = [&](int c) { return (r + 1 < kRows && IsSolid(TileAt(r + 1, c))) || IsLadderOrRope(TileAt(r, c)); };
      if ((col > 0 && exitAt(col - 1)) || (col < kCols - 1 && exitAt(col + 1))) break;
    }
    if (TileAt(r, col) != tlLadder) break;
    ++n;
  }
  return n;
}

bool PlanDescent(int row, int col, std::uint8_t& dir, bool nested) {
  const int target = PixelToCell(Game.Hero.X, Game.Hero.Y).Row - row;
  ColumnReach.fill(kNoReach);
  auto walk = [&](int step, int edge) {
    for (int c = col;; c += step) {
      const std::uint8_t t = TileAt(row, c);
      const std::uint8_t f = CellFlags[row][c];
      if (IsSolid(t)) return;
      if (f & (LadderBelow | Unsupported)) {
        ColumnReach[c] = DescentDepth(row, c);
        // A guard would drop here and cannot get past.
        if ((t == tlEmpty || t == tlHiddenLadder || t == tlTreasure) && (f & Unsupported)) return;
      }
      if (c == edge) return;
    }
  };
  walk(-1, 0);
  walk(1, kCols - 1);

  int l = NearestExact(col, 0, target);
  int r = NearestExact(col, kCols - 1, target);
  if (std::min(l, r) < kNoReach) {
    dir = ByDistance(l, r, dirDown);
    return true;
  }

  // Not deep enough: the deepest on each side, then the deeper side wins.
  int bl, br;
  auto deeper = [](int a, int b) { return a > b; };
  BestInRange(col, 0, 0, target, 0, deeper, l, bl);
  BestInRange(col, kCols - 1, 0, target, 0, deeper, r, br);
  if (std::min(l, r) < kNoReach) {
    dir = ByReach(l, r, bl, br, true);
    return true;
  }

  // Too deep: the shallowest on each side, then the shallower side wins. A
  // side with no such column counts as no reach at all (99), so the side
  // that has one is taken.
  auto shallower = [](int a, int b) { return a < b; };
  BestInRange(col, 0, target, kNoReach, kNoReach, shallower, l, bl);
  BestInRange(col, kCols - 1, target, kNoReach, kNoReach, shallower, r, br);
  if (std::min(l, r) < kNoReach) {
    dir = ByReach(l, r, bl, br, false);
    return true;
  }

  if (!nested) {
    if (PlanClimb(row, col, dir, true)) return true;
    if (CellFlags[row][col] & Unsupported) {
      dir = dirDown;
      return true;
    }
  }
  dir = dirNone;
  return false;
}

bool PlanClimb(int row, int col, std::uint8_t& dir, bool nested) {
  const int target = row - PixelToCell(Game.Hero.X, Game.Hero.Y).Row;
  ColumnReach.fill(kNoReach);
  auto walk = [&](int step, int edge) {
    for (int c = col;; c += step) {
      const std::uint8_t t = TileAt(row, c);
      const std::uint8_t f = CellFlags[row][c];
      if (IsSolid(t)) return;
      if ((f & Unsupported) && !IsLadderOrRope(t)) {
        // The walk passes over open holes (and holes holding a guard).
        const std::uint8_t below = row + 1 < kRows ? TileAt(row + 1, c) : std::uint8_t{tlFloor};
        if (below != tlHole && below != tlGuardInHole) return;
      }
      if (f & CanClimbUp) ColumnReach[c] = ClimbHeight(row, c);
      if (c == edge) return;
    }
  };
  walk(-1, 0);
  walk(1, kCols - 1);

  int l = NearestExact(col, 0, target);
  int r = NearestExact(col, kCols - 1, target);
  if (std::min(l, r) < kNoReach) {
    dir = ByDistance(l, r, dirUp);
    return true;
  }

  // Overshooting ladders first, then short ones; only distance decides.
  int bl, br;
  auto smaller = [](int a, int b) { return a < b; };
  BestInRange(col, 0, target, kNoReach, kNoReach, smaller, l, bl);
  BestInRange(col, kCols - 1, target, kNoReach, kNoReach, smaller, r, br);
  if (std::min(l, r) < kNoReach) {
    dir = ByDistance(l, r, dirUp);
    return true;
  }
  auto greater = [](int a, int b) { return a > b; };
  BestInRange(col, 0, 0, target, 0, greater, l, bl);
  BestInRange(col, kCols - 1, 0, target, 0, greater, r, br);
  if (std::min(l, r) < kNoReach) {
    dir = ByDistance(l, r, dirUp);
    return true;
  }

  if (!nested && PlanDescent(row, col, dir, true)) return true;
  dir = dirNone;
  return false;
}

bool GuardTouchesHero(int i) {
  if (!ValidGuard(i)) return false;
  const TActor& g = Game.Guards[i];
  if (g.State == asReborn) return false;
  const TActor& h = Game.Hero;
  return BoxesOverlap({h.X, h.Y, h.X + 10, h.Y + 11}, {g.X, g.Y, g.X + 10, g.Y + 11});
}

void CheckGuardTouch() {
  if (Game.State != gsPlaying) return;
  const int n = ActiveGuards();
  for (int i = 1; i <= n; ++i) {
    if (GuardTouchesHero(i)) {
      KillHero();
      return;
    }
  }
}

int GuardImage(int i) {
  if (!ValidGuard(i)) return 0;
  const TActor& g = Game.Guards[i];
  const int s = std::clamp<int>(g.Step, 0, 2);
  switch (g.State) {
    case asWaiting:
    case asStandLeft: return 0;
    case asStand:
    case asTrapped:
    case asFalling:
    case asHanging: return 9;
    case asStandRight: return 3;
    case asRunLeft: return s;
    case asRunRight: return 3 + s;
    case asRopeLeft: {
      static constexpr int k[] = {10, 11, 13};
      return k[s];
    }
    case asRopeRight: {
      static constexpr int k[] = {13, 12, 10};
      return k[s];
    }
    case asClimbOut:
    case asClimbUp: return 6 + s;
    case asClimbDown: return 8 - s;
    case asReborn:
      switch (g.RebirthTime / 8) {
        case 2: return 14;
        case 1: return 15;
        case 0: return 16;
        default: return 0;
      }
    default: return 0;
  }
}
