/*
 * Runs each dug hole through its life in Game.Holes, in the order the holes were dug. StartDig
 * appends a hole and puts the hero and the game into a digging state. Each frame UpdateHoles moves
 * every hole through digging, staying open and closing; when a hole closes, FillIn kills the guard
 * or hero inside and restores the brick. KillGuard scores a guard's death and places him again;
 * KillHero takes a life and clears every hole.
 */
#include "engine/Holes.h"

#include "engine/Guards.h"
#include "engine/Host.h"
#include "engine/Progress.h"

namespace {
// Digging takes 4 × 3 = 12 frames and closing takes 3 × 6 = 18.
constexpr int kDigTicks = 3;  // frames per digging phase
constexpr int kDigPhases = 4;
constexpr int kCloseTicks = 6;  // frames per closing phase
constexpr int kClosePhases = 3;
constexpr int kOpenTime = 200;
constexpr int kRebirthTime = 23;
constexpr int kGuardDeathPoints = 75;
constexpr int kChestPoints = 250;

bool InsideField(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

void SetHoleTile(const THole& h, std::uint8_t tile) {
  if (!InsideField(h.Row, h.Col)) return;
  CurrentLevel.Tiles[h.Row][h.Col] = tile;
}

// The hole has filled in: kill whoever is inside and make the brick whole.
// Returns true when the hero died in it (the caller stops for this frame).
bool FillIn(THole& h, TRandom& rng) {
  h.Closing = false;
  h.Done = true;
  int g = GuardAt(h.Row, h.Col);
  if (g > 0) {
    KillGuard(g, rng);
  } else {
    g = GuardAt(h.Row - 1, h.Col);
    if (g > 0 && Game.Guards[g].State == asFalling) KillGuard(g, rng);
  }
  SetHoleTile(h, tlDiggableFloor);
  if (InsideField(h.Row, h.Col)) Host().DrawCell(h.Row, h.Col);
  RecomputeCellFlags();
  if (HeroInHole(h)) {
    KillHero();
    return true;
  }
  return false;
}
}  // namespace

// The hole is the cell below and beside the hero. Dir is cleared so the request does not start a
// second dig. The game stays in gsDigLeft or gsDigRight until the digging phases end.
void StartDig(TDigSide side, int heroRow, int heroCol) {
  Game.Hero.Dir = dirNone;
  Game.Hero.State = side == digLeft ? asDigLeft : asDigRight;
  Game.State = side == digLeft ? gsDigLeft : gsDigRight;
  THole h;
  h.Row = heroRow + 1;
  h.Col = side == digLeft ? heroCol - 1 : heroCol + 1;
  h.OpenTime = kOpenTime;
  h.Digging = true;
  h.Closing = false;
  h.Done = false;
  h.Phase = 0;
  h.Tick = kDigTicks;
  // Capacity is reserved when the play window starts; a hole lives 230 frames
  // and digs are 12 frames apart, so at most 20 exist at once.
  Game.Holes.push_back(h);
  Host().PlaySound(sndDigHole);
}

// n is taken first, so holes added during the loop wait for the next frame. At most one hole is
// removed per frame, and only when the oldest is done.
void UpdateHoles(TRandom& rng) {
  if (Game.State != gsPlaying && Game.State != gsDigLeft && Game.State != gsDigRight) return;
  const std::size_t n = Game.Holes.size();
  for (std::size_t k = 0; k < n && k < Game.Holes.size(); ++k) {
    THole& h = Game.Holes[k];
    if (h.Digging) {
      if (--h.Tick <= 0) {
        ++h.Phase;
        h.Tick = kDigTicks;
        if (h.Phase >= kDigPhases) {
          h.Digging = false;
          // The hero is left facing the side he dug.
          if (Game.Hero.State == asDigLeft) Game.Hero.State = asStandLeft;
          else if (Game.Hero.State == asDigRight) Game.Hero.State = asStandRight;
          Game.State = gsPlaying;
          // The brick turns into a hole only once digging ends, so until then it still bears
          // weight in the recomputed flags.
          SetHoleTile(h, tlHole);
          RecomputeCellFlags();
        }
      }
    } else if (h.Closing) {
      if (--h.Tick <= 0) {
        ++h.Phase;
        h.Tick = kCloseTicks;
        if (h.Phase >= kClosePhases) {
          // KillHero empties the list: h must not be touched after this.
          if (FillIn(h, rng)) return;
        }
      }
    } else if (!h.Done) {
      if (--h.OpenTime <= 0) {
        h.Closing = true;
        h.Phase = 0;
        h.Tick = kCloseTicks;
      }
    }
  }
  if (!Game.Holes.empty() && Game.Holes.front().Done) Game.Holes.erase(Game.Holes.begin());
}

void FreeHoles() { Game.Holes.clear(); }

bool HeroInHole(const THole& h) {
  const TCell c = PixelToCell(Game.Hero.X, Game.Hero.Y);
  return c.Row == h.Row && c.Col == h.Col;
}

// Guards are numbered from 1. A guard carrying a chest counts it as taken, with the same points
// and sound as the hero picking one up.
void KillGuard(int i, TRandom& rng) {
  if (i == 0) {
    Host().ShowMessage("ERROR: KillGuard index = 0");
    return;
  }
  if (i > Game.GuardCount || i > kMaxGuards || i < 0) {
    Host().ShowMessage("ERROR: KillGuard index too large");
    return;
  }
  TActor& g = Game.Guards[i];
  if (g.HasTreasure) {
    g.HasTreasure = false;
    if (--Game.TreasureLeft <= 0) ShowHiddenLadders();
    AddCapped(Game.PendingScore, kChestPoints);
    Host().PlaySound(sndCollectTreasure);
  }
  const TCell cell = ChooseRebirthCell(rng);
  const TPoint p = CellToPixel(cell.Row, cell.Col);
  g.X = p.X;
  g.Y = p.Y;
  g.State = asReborn;
  g.RebirthTime = kRebirthTime;
  AddCapped(Game.PendingScore, kGuardDeathPoints);
}

// Takes the first row from row 1 down that has any empty or hidden-ladder cell without the hero on
// it. k picks the (Next(n) + 1)th such cell from the left: with 3 candidates and Next giving 2,
// the third. (0, 0) is returned when no row has one.
TCell ChooseRebirthCell(TRandom& rng) {
  for (int row = 1; row < kRows; ++row) {
    int n = 0;
    for (int col = 0; col < kCols; ++col) {
      const std::uint8_t t = CurrentLevel.Tiles[row][col];
      if ((t == tlEmpty || t == tlHiddenLadder) && !HeroAt(row, col)) ++n;
    }
    if (n == 0) continue;
    int k = rng.Next(n) + 1;
    for (int col = 0; col < kCols; ++col) {
      const std::uint8_t t = CurrentLevel.Tiles[row][col];
      if ((t == tlEmpty || t == tlHiddenLadder) && !HeroAt(row, col) && --k == 0) return {row, col};
    }
  }
  return {0, 0};
}

// With lives left the level is played again through gsEnding; otherwise the game finishes.
void KillHero() {
  Host().PlaySound(sndKillCW);
  FreeHoles();
  AddCapped(Game.Lives, -1);
  if (Game.Lives > 0) {
    Game.ReplayLevel = true;
    Game.State = gsEnding;
  } else {
    FinishGame();
  }
}

// At phase 0 the digging image depends on which side the hero digs. An open hole, and any phase
// outside those listed, gives 8.
int HoleImage(const THole& h) {
  if (h.Digging) {
    switch (h.Phase) {
      case 0:
        if (Game.Hero.State == asDigLeft) return 0;
        if (Game.Hero.State == asDigRight) return 1;
        return 8;
      case 1: return 2;
      case 2: return 3;
      case 3: return 4;
      default: return 8;
    }
  }
  if (h.Closing) {
    switch (h.Phase) {
      case 0: return 5;
      case 1: return 6;
      case 2: return 7;
      default: return 8;
    }
  }
  return 8;
}
