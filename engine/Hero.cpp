#include "engine/Hero.h"

#include "engine/Holes.h"
#include "engine/Host.h"
#include "engine/Progress.h"

namespace {
constexpr int kChestPoints = 250;

bool InsideField(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

// Tiles the hero may step into sideways from a guard's head.
bool OpenBesideGuard(std::uint8_t t) {
  switch (t) {
    case tlEmpty:
    case tlLadder:
    case tlRope:
    case tlHiddenLadder:
    case tlTreasure:
    case tlHole: return true;
    default: return false;
  }
}

void ReleaseGuards() {
  for (int i = 1; i <= Game.GuardCount && i <= kMaxGuards; ++i) Game.Guards[i].State = asRunRight;
}

void StartMove(const TMoveResult& m) {
  const TPoint off = StepOffset(m.Direction, 0);
  Game.Hero.X += off.X;
  Game.Hero.Y += off.Y;
  Game.Hero.State = m.NewState;
  Game.Hero.Step = 1;
}

void TakeChest(int row, int col) {
  if (--Game.TreasureLeft <= 0) ShowHiddenLadders();
  AddCapped(Game.PendingScore, kChestPoints);
  CurrentLevel.Tiles[row][col] = tlEmpty;
  Host().DrawCell(row, col);
  Host().PlaySound(sndCollectTreasure);
}

// A dig request that may be carried out starts the dig; true when it did.
bool TryDig(std::uint8_t request, int row, int col) {
  if (request == reqDigLeft && CanDigLeft(row, col)) {
    StartDig(digLeft, row, col);
    return true;
  }
  if (request == reqDigRight && CanDigRight(row, col)) {
    StartDig(digRight, row, col);
    return true;
  }
  return false;
}

// The level has just started: the first request that can be carried out
// moves or digs at once and releases the guards.
void FirstMove() {
  TActor& hero = Game.Hero;
  if (hero.Dir == dirNone) return;
  const TCell cell = PixelToCell(hero.X, hero.Y);
  if (TryDig(hero.Dir, cell.Row, cell.Col)) {
    ReleaseGuards();
    return;
  }
  const TMoveResult m = ResolveMove(hero.Dir);
  if (!m.Allowed) return;
  ReleaseGuards();
  StartMove(m);
}

// The hero stands on a cell: leave, dig, take a chest, then decide the move.
void Decide() {
  TActor& hero = Game.Hero;
  const TCell cell = PixelToCell(hero.X, hero.Y);
  const int row = cell.Row, col = cell.Col;

  if (row == 0 && Game.TreasureLeft <= 0) {
    LevelComplete();
    return;
  }

  const std::uint8_t own = CurrentLevel.Tiles[row][col];
  const bool unsupported = (CellFlags[row][col] & Unsupported) != 0;
  const bool held = own == tlLadder || own == tlRope;

  if (TryDig(hero.Dir, row, col)) {
    // Standing on a guard's head or above something he falls through: he
    // drops once the dig is over.
    if (unsupported && !held) hero.Dir = dirDown;
    return;
  }

  const bool guardBelow = GuardBelow(row, col);
  if (own == tlTreasure && (!unsupported || (hero.State != asRunLeft && hero.State != asRunRight) || guardBelow)) {
    TakeChest(row, col);
  }

  std::uint8_t d;
  if (hero.Dir != dirNone) {
    if (unsupported) {
      d = (held || guardBelow) ? hero.Dir : static_cast<std::uint8_t>(dirDown);
    } else {
      if (hero.State == asFalling) hero.State = asStand;  // landed
      d = hero.Dir;
    }
  } else {
    d = StateDirection(hero.State);
    if (own == tlRope && d == dirDown) d = dirNone;  // a bar catches a falling hero
  }

  const TMoveResult m = ResolveMove(d);
  if (m.Allowed) StartMove(m);
}
}  // namespace

void HeroUpdate() {
  if (Game.State != gsPlaying) return;
  TActor& hero = Game.Hero;
  // A level without a start tile leaves the hero where he was; off the
  // playfield (no level played yet) he has nothing to stand on.
  const TCell cell = PixelToCell(hero.X, hero.Y);
  if (!InsideField(cell.Row, cell.Col)) return;

  switch (hero.State) {
    case asWaiting: FirstMove(); return;
    case asStandLeft:
    case asStand:
    case asStandRight:
    case asRunLeft:
    case asRunRight:
    case asRopeLeft:
    case asRopeRight:
    case asClimbUp:
    case asClimbDown:
    case asFalling:
    case asHanging: break;
    default: return;  // digging (the game is not in gsPlaying then anyway)
  }

  hero.Divider = (hero.Divider + 1) % 2;
  if (hero.Step != 0 || hero.Divider != 0) {
    if (hero.Divider == 0) {
      const TPoint off = StepOffset(StateDirection(hero.State), hero.Step);
      hero.X += off.X;
      hero.Y += off.Y;
      hero.Step = (hero.Step + 1) % 3;
    }
    return;
  }
  Decide();
}

TMoveResult ResolveMove(std::uint8_t d) {
  TMoveResult r;
  const TCell cell = PixelToCell(Game.Hero.X, Game.Hero.Y);
  const int row = cell.Row, col = cell.Col;
  if (!InsideField(row, col)) return r;
  const std::uint8_t f = CellFlags[row][col];
  const auto allow = [&r](std::uint8_t state, std::uint8_t dir) {
    r.Allowed = true;
    r.NewState = state;
    r.Direction = dir;
    return r;
  };
  switch (d) {
    case dirUp:
      if (f & CanClimbUp) return allow(asClimbUp, dirUp);
      break;
    case dirDown:
      if (f & Unsupported) return allow(asFalling, dirDown);
      if (f & LadderBelow) return allow(asClimbDown, dirDown);
      break;
    case dirLeft:
      if (f & CanRopeLeft) return allow(asRopeLeft, dirLeft);
      if (f & CanWalkLeft) return allow(asRunLeft, dirLeft);
      if (GuardBelow(row, col) && col > 0 && OpenBesideGuard(CurrentLevel.Tiles[row][col - 1]))
        return allow(asRunLeft, dirLeft);
      break;
    case dirRight:
      if (f & CanRopeRight) return allow(asRopeRight, dirRight);
      if (f & CanWalkRight) return allow(asRunRight, dirRight);
      if (GuardBelow(row, col) && col < kCols - 1 && OpenBesideGuard(CurrentLevel.Tiles[row][col + 1]))
        return allow(asRunRight, dirRight);
      break;
    default: break;
  }
  return r;
}

namespace {
// The common part of the two dig tests; side is -1 (left) or +1 (right).
bool CanDig(int row, int col, int side) {
  const int target = col + side;
  if (!InsideField(row, col) || row >= kRows - 1 || target < 0 || target >= kCols) return false;
  const auto& t = CurrentLevel.Tiles;
  if (t[row + 1][target] != tlDiggableFloor) return false;
  const std::uint8_t under = t[row + 1][col];
  if (under == tlHole) return false;
  if (GuardOverlapsCell(row, target)) return false;
  if ((under == tlEmpty || under == tlTrapDoor) && !GuardBelow(row, col)) {
    const std::uint8_t own = t[row][col];
    if (own != tlLadder && own != tlRope) return false;
  }
  const std::uint8_t above = t[row][target];
  return above == tlEmpty || above == tlHiddenLadder || above == tlHole;
}
}  // namespace

bool CanDigLeft(int row, int col) { return CanDig(row, col, -1); }
bool CanDigRight(int row, int col) { return CanDig(row, col, +1); }

bool GuardOverlapsCell(int row, int col) {
  const TPoint p = CellToPixel(row, col);
  for (int i = 1; i <= Game.GuardCount && i <= kMaxGuards; ++i) {
    const TActor& g = Game.Guards[i];
    if (g.X > p.X + kCellW - 1 || g.X + kCellW - 1 < p.X) continue;
    if (g.Y > p.Y + kCellH - 1 || g.Y + kCellH - 1 < p.Y) continue;
    return true;
  }
  return false;
}

int HeroImage() {
  const TActor& hero = Game.Hero;
  const int s = hero.Step >= 0 && hero.Step <= 2 ? hero.Step : 0;
  switch (hero.State) {
    case asWaiting:
    case asStandRight: return 3;
    case asStandLeft:
    case asClimbOut: return 0;
    case asStand:
    case asTrapped:
    case asFalling:
    case asHanging: return 9;
    case asRunLeft: return s;
    case asRunRight: return 3 + s;
    case asRopeLeft: {
      static constexpr int img[] = {10, 11, 13};
      return img[s];
    }
    case asRopeRight: {
      static constexpr int img[] = {13, 12, 10};
      return img[s];
    }
    case asClimbUp: return 6 + s;
    case asClimbDown: return 8 - s;
    case asDigLeft: return 14;
    case asDigRight: return 15;
    default: return 0;
  }
}
