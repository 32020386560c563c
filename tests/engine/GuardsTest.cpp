// Guards: when they act, how they chase, trap, carry chests and kill, drawn
// from small text levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixture.h"
#include "engine/Guards.h"
#include "engine/Holes.h"
#include "engine/TextLevels.h"

namespace {

// Full-width rows: open space, solid floor '=' and diggable brick '#'.
const std::string kOpen(kCols, '.');
const std::string kFloor(kCols, '=');
const std::string kBrick(kCols, '#');

class Guards : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGame(host_);
    Game.State = gsPlaying;
    // Three lives let a touch take one, so the test can see it.
    Game.Lives = 3;
  }
  void TearDown() override { SetHost(nullptr); }

  // Guard i standing on (row, col), released and due to decide in its next update.
  static TActor& PlaceGuard(int i, int row, int col, std::uint8_t state = asStand) {
    // Guard slots start at 1. The count is raised to cover slot i but never lowered, so guards
    // placed earlier stay counted.
    if (Game.GuardCount < i) Game.GuardCount = i;
    TActor& g = Game.Guards[i];
    // The whole actor is cleared first, so no position, hole time or treasure carries over from an
    // earlier case.
    g = TActor{};
    PutOnCell(g, row, col);
    g.State = state;
    g.Divider = 1;
    return g;
  }
  static void PlaceHero(int row, int col) {
    PutOnCell(Game.Hero, row, col);
    Game.Hero.State = asStand;
  }
  static TCell CellOf(const TActor& a) { return PixelToCell(a.X, a.Y); }
  static char TileAt(int row, int col) { return TileChar(CurrentLevel.Tiles[row][col]); }
  // Every update draws from the fixture's own generator seeded with 7, so random choices repeat
  // from run to run.
  void Run(int updates) {
    for (int k = 0; k < updates; ++k) UpdateGuards(rng_);
  }

  TRecordingHost host_;
  TRandom rng_{7};
};

// ---- scheduling ------------------------------------------------------------

TEST_F(Guards, WaitUntilReleasedThenDecideAtOnceAndCrossACellInNineFrames) {
  LoadTiles({kOpen});
  PlaceHero(0, 20);
  TActor& g = PlaceGuard(1, 0, 2, asWaiting);
  const int x0 = g.X;

  // In the waiting state neither the position nor the divider changes.
  Run(5);
  EXPECT_EQ(g.X, x0);
  EXPECT_EQ(g.Divider, 1) << "a waiting guard's divider does not advance";
  EXPECT_EQ(GuardImage(1), 0) << "waiting guards are drawn as RunLeft1";

  // The hero's first move releases every guard; they decide in that frame.
  g.State = asRunRight;
  std::vector<int> dx;
  for (int frame = 1; frame <= 10; ++frame) {
    Run(1);
    dx.push_back(g.X - x0);
  }
  // The guard steps on updates 1, 4, 7 and 10 by 6, 7, 7 and 6 pixels. After nine updates it is 20
  // pixels on, and the tenth begins the next step.
  EXPECT_EQ(dx, (std::vector<int>{6, 6, 6, 13, 13, 13, 20, 20, 20, 26}));
  EXPECT_EQ(g.Y, CellToPixel(0, 2).Y);
  EXPECT_EQ(g.State, asRunRight);
}

TEST_F(Guards, MoveOnlyWhileThePlayOrADigIsRunning) {
  LoadTiles({kOpen});
  PlaceHero(0, 20);
  struct Case {
    std::uint8_t state;
    bool moves;
  };
  // Only gsPlaying, gsDigLeft and gsDigRight let guards move.
  for (const Case& c : {Case{gsNone, false}, Case{gsLoading, false}, Case{gsReady, false}, Case{gsPlaying, true},
                        Case{gsDigLeft, true}, Case{gsDigRight, true}, Case{gsEnding, false}, Case{gsPaused, false},
                        Case{gsGameOver, false}, Case{gsDesigning, false}}) {
    TActor& g = PlaceGuard(1, 0, 2, asRunRight);
    const TActor before = g;
    Game.State = c.state;
    Run(3);
    EXPECT_EQ(g.X != before.X, c.moves) << GameStateId(c.state);
    // In the other states the divider is also frozen, so the guard's step timing does not drift
    // while play is stopped.
    if (!c.moves) {
      EXPECT_EQ(g.Divider, before.Divider) << GameStateId(c.state);
    }
  }
}

TEST_F(Guards, RebornGuardStandsAfterItsAnimation) {
  LoadTiles({kOpen});
  PlaceHero(0, 20);
  TActor& g = PlaceGuard(1, 0, 2, asReborn);
  // With RebirthTime at 23, the image starts at 14 and reaches 16 after 22 updates, and the 23rd
  // update makes the guard stand.
  g.RebirthTime = 23;
  EXPECT_EQ(GuardImage(1), 14);
  Run(22);
  EXPECT_EQ(g.State, asReborn);
  EXPECT_EQ(GuardImage(1), 16);
  Run(1);
  EXPECT_EQ(g.State, asStand);
  EXPECT_EQ(g.X, CellToPixel(0, 2).X) << "reborn guards do not move while reborn";
}

// ---- holes -----------------------------------------------------------------

// A guard walks toward the hero over an open hole, drops into it and is
// trapped, stays exactly 70 updates, climbs out and steps to the hero's side.
TEST_F(Guards, TrappedForSeventyUpdatesThenLeavesTowardTheHero) {
  struct Case {
    int heroCol;
    char left, right;  // tiles beside the cell above the hole
    std::uint8_t state;
    int dx;
  };
  const Case cases[] = {
      {20, '.', '.', asRunRight, 6},  // hero right: step right
      {0, '.', '.', asRunLeft, -6},   // hero left: step left
      {20, '.', '#', asRunLeft, -6},  // preferred side is brick: the other side
      {0, '=', '.', asRunRight, 6},   // preferred side is solid floor: the other side
      {20, 'T', 'T', asStand, 0},     // both sides closed: stand
      {0, 'H', '.', asRunLeft, -6},   // a ladder is open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hero col " << c.heroCol << " sides " << c.left << c.right);
    // The hole 'o' is at row 4, column 10, in a brick row, so the guard walks along row 3 and
    // falls into it.
    LoadTiles({kOpen, kOpen, kOpen, kOpen, "##########o#################"});
    // The hero stands on the row with the hole; the guard comes from the left
    // or the right toward him along the row above.
    const bool fromRight = c.heroCol < 10;
    PlaceHero(3, c.heroCol);
    TActor& g = PlaceGuard(1, 3, fromRight ? 11 : 9, fromRight ? asRunLeft : asRunRight);
    // Pending points are cleared so that the 75 checked below come from the trapping alone.
    Game.PendingScore = 0;

    Run(1);  // decides to walk toward the hero
    Run(6);  // two more steps: over the hole
    EXPECT_EQ(CellOf(g), (TCell{3, 10}));
    Run(3);  // decides to fall
    EXPECT_EQ(g.State, asFalling);
    Run(6);
    EXPECT_EQ(g.Y, CellToPixel(4, 10).Y);
    Run(3);  // decision on the hole cell while moving down: trapped
    ASSERT_EQ(g.State, asTrapped);
    EXPECT_EQ(TileAt(4, 10), 'g');
    // Trapping a guard awards 75 points to the pending score.
    EXPECT_EQ(Game.PendingScore, 75);
    EXPECT_EQ(CellFlags[3][10] & Unsupported, 0) << "a trapped guard is solid ground";
    // The side tiles are changed only after the guard is trapped, so they never affect the walk
    // in. The flags are rebuilt to match.
    CurrentLevel.Tiles[3][9] = static_cast<std::uint8_t>(TileFromChar(c.left));
    CurrentLevel.Tiles[3][11] = static_cast<std::uint8_t>(TileFromChar(c.right));
    RecomputeCellFlags();

    // 69 plus 1 updates make the 70 that a trapped guard stays, matching the HoleTime of 70 seen
    // when a falling guard is trapped.
    Run(69);
    EXPECT_EQ(g.State, asTrapped);
    Run(1);
    EXPECT_EQ(g.State, asClimbOut);
    // Climbing out gives the hole back its 'o' tile, and the guard starts 8 pixels above the hole
    // cell.
    EXPECT_EQ(TileAt(4, 10), 'o');
    EXPECT_EQ(g.Y, CellToPixel(4, 10).Y - 8);
    Run(6);  // two more steps up, into the cell above the hole
    EXPECT_EQ(g.Y, CellToPixel(3, 10).Y);
    EXPECT_EQ(g.State, asClimbOut);
    Run(3);  // the sideways decision
    EXPECT_EQ(g.State, c.state);
    EXPECT_EQ(g.X - CellToPixel(3, 10).X, c.dx);
    EXPECT_EQ(g.Y, CellToPixel(3, 10).Y);
    EXPECT_FALSE(g.ExitHole);
  }
}

// In an edge column with the hero level with the guard nothing decides the
// side: the guard climbs on one cell, but never above row 0.
TEST_F(Guards, ClimbingOutAtTheEdgeGoesUpButNeverAboveTheTopRow) {
  struct Case {
    int holeRow;
    std::uint8_t state;  // after the sideways decision
    int endRow;          // when that move is over
  };
  // From a hole in row 4 the guard climbs one cell more and ends in row 2. From row 1 it cannot go
  // above row 0, so it stands.
  for (const Case& c : {Case{4, asClimbOut, 2}, Case{1, asStand, 0}}) {
    SCOPED_TRACE(c.holeRow);
    std::vector<std::string> rows(kRows, kOpen);
    // The hole is in the rightmost column with brick beneath, so only one side and upward are
    // possible.
    rows[c.holeRow] = "###########################o";
    for (int r = c.holeRow + 1; r < kRows; ++r) rows[r] = kBrick;
    LoadTiles(rows);
    // Giving the hero the guard's X leaves no side toward him to prefer.
    Game.Hero.X = CellToPixel(0, 27).X;  // same X as the guard
    Game.Hero.Y = CellToPixel(c.holeRow - 1, 20).Y;
    TActor& g = PlaceGuard(1, c.holeRow, 27, asTrapped);
    // PlaceGuard does not touch tiles, so the hole tile is set to show the guard inside.
    CurrentLevel.Tiles[c.holeRow][27] = tlGuardInHole;
    RecomputeCellFlags();
    g.HoleTime = 1;
    Run(1 + 6 + 3);  // climb out, two steps, the sideways decision
    EXPECT_EQ(g.State, c.state);
    Run(6);
    EXPECT_EQ(g.Y, CellToPixel(c.endRow, 27).Y);
    // Whatever follows (it drops back into its hole) stays on the grid.
    for (int k = 0; k < 40; ++k) {
      Run(1);
      ASSERT_GE(g.Y, CellToPixel(0, 27).Y);
    }
  }
}

TEST_F(Guards, FallingIntoAHoleLeavesACarriedChestAboveOnlyIfEmpty) {
  struct Case {
    char above;
    char aboveAfter;
    bool keeps;
  };
  // An empty cell above takes the dropped chest, which redraws that cell. A ladder or another
  // chest above keeps the chest with the guard, and nothing is drawn.
  for (const Case& c : {Case{'.', '$', false}, Case{'H', 'H', true}, Case{'$', '$', true}}) {
    SCOPED_TRACE(c.above);
    std::string row3 = kOpen;
    row3[10] = c.above;
    LoadTiles({kOpen, kOpen, kOpen, row3, "##########o#################"});
    PlaceHero(3, 20);
    TActor& g = PlaceGuard(1, 4, 10, asFalling);
    g.Dir = dirDown;
    g.HasTreasure = true;
    Game.PendingScore = 0;
    host_.DrawnCells.clear();
    Run(1);
    EXPECT_EQ(g.State, asTrapped);
    // A trapped guard gets the full 70 updates and the same 75 points as in the walk-in case.
    EXPECT_EQ(g.HoleTime, 70);
    EXPECT_EQ(Game.PendingScore, 75);
    EXPECT_EQ(TileAt(3, 10), c.aboveAfter);
    EXPECT_EQ(g.HasTreasure, c.keeps);
    EXPECT_EQ(host_.DrawnCells.empty(), c.keeps);
  }
}

TEST_F(Guards, EnteringAHoleSidewaysDoesNotTrap) {
  // The guard stands in the hole row itself and moves sideways into the hole. The tile stays 'o'
  // and no points are awarded.
  LoadTiles({kOpen, kOpen, kOpen, "##########o#################"});
  PlaceHero(3, 20);
  TActor& g = PlaceGuard(1, 3, 10, asRunRight);
  g.Dir = dirRight;
  Run(1);
  EXPECT_NE(g.State, asTrapped);
  EXPECT_EQ(TileAt(3, 10), 'o');
  EXPECT_EQ(Game.PendingScore, 0);
}

// ---- chests ----------------------------------------------------------------

// The first seed whose first two draws in 0..99 satisfy pred.
template <typename Pred>
std::uint64_t SeedWhere(Pred pred) {
  // Seeds are tried from 1 upward, each judged by a fresh generator's first two draws in 0..99.
  // The chosen seed therefore replays exactly the draws that the case names.
  for (std::uint64_t seed = 1;; ++seed) {
    TRandom r(seed);
    const int a = r.Next(100);
    const int b = r.Next(100);
    if (pred(a, b)) return seed;
  }
}

// One decision on a chest (or carrying one) with a seed chosen by its first
// two draws: the pick-up draw comes first, the drop draw second.
TEST_F(Guards, ChestPickUpAndDropFollowTheDraws) {
  struct Case {
    const char* name;
    bool chest, carrying;
    std::uint8_t state;
    bool gap;  // nothing under the guard's cell
    bool (*draws)(int, int);
    char tileAfter;
    bool carryingAfter;
    int drawsUsed;
  };
  // The cases read as follows. A first draw below 95 picks the chest up. A running guard then puts
  // it back when the second draw is below 5, while a standing guard never does. A carried chest is
  // dropped when its draw is below 5. Running over a gap makes no draw at all.
  const Case cases[] = {
      {"picks up at 94", true, false, asRunRight, false, [](int a, int b) { return a == 94 && b >= 5; }, '.', true, 2},
      {"leaves it at 95", true, false, asRunRight, false, [](int a, int) { return a == 95; }, '$', false, 1},
      {"picks up and puts back", true, false, asRunRight, false, [](int a, int b) { return a < 95 && b < 5; }, '$',
       false, 2},
      {"standing: never puts back", true, false, asStand, false, [](int a, int b) { return a < 95 && b < 5; }, '.',
       true, 2},
      {"running over a gap: no draw", true, false, asRunRight, true, [](int, int) { return true; }, '$', false, 0},
      {"falling through: picks up", true, false, asFalling, true, [](int a, int b) { return a < 95 && b < 5; }, '.',
       true, 2},
      {"carrying a second one: no pick-up", true, true, asRunRight, false, [](int a, int) { return a < 5; }, '$', true,
       1},
      {"drops at 4", false, true, asRunRight, false, [](int a, int) { return a == 4; }, '$', false, 1},
      {"keeps at 5", false, true, asRunLeft, false, [](int a, int) { return a == 5; }, '.', true, 1},
      {"drop draw made over a gap", false, true, asRunRight, true, [](int a, int) { return a < 5; }, '.', true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string row0 = kOpen;
    row0[5] = c.chest ? '$' : '.';
    std::string row1 = kFloor;
    if (c.gap) row1[5] = '.';
    LoadTiles({row0, row1});
    PlaceHero(0, 20);
    TActor& g = PlaceGuard(1, 0, 5, c.state);
    g.HasTreasure = c.carrying;
    const std::uint64_t seed = SeedWhere(c.draws);
    rng_.Seed(seed);
    host_.DrawnCells.clear();
    // The chained assignment both sets the remaining chests to 3 and remembers that value: taking
    // or dropping a chest must not change the count.
    const std::int32_t treasureLeft = Game.TreasureLeft = 3;

    UpdateGuard(1, rng_);

    EXPECT_EQ(TileAt(0, 5), c.tileAfter);
    EXPECT_EQ(g.HasTreasure, c.carryingAfter);
    EXPECT_EQ(Game.TreasureLeft, treasureLeft);
    // The count of draws used is checked by comparing the next draw with a fresh generator
    // advanced drawsUsed times.
    TRandom expected(seed);
    for (int k = 0; k < c.drawsUsed; ++k) expected.Next(100);
    EXPECT_EQ(rng_.Next(1 << 30), expected.Next(1 << 30)) << "draws used";
    // Any redraw must be of the guard's own cell, (0, 5).
    for (const TCell& cell : host_.DrawnCells) EXPECT_EQ(cell, (TCell{0, 5}));
  }
}

// ---- touching the hero -----------------------------------------------------

TEST_F(Guards, TouchKillsWithinTenAcrossAndElevenDown) {
  LoadTiles({kOpen});
  struct Case {
    int dx, dy;
    std::uint8_t guardState;
    std::uint8_t gameState;
    bool kills;
  };
  // The pairs mark the kill limits: 10 pixels across still kill and 11 do not; 11 pixels down kill
  // and 12 do not. A trapped guard on the hero kills and a reborn one does not. No guard kills
  // while a dig runs or the game is paused.
  const Case cases[] = {
      {10, 0, asRunLeft, gsPlaying, true},   {11, 0, asRunLeft, gsPlaying, false},
      {-10, 0, asRunRight, gsPlaying, true}, {-11, 0, asRunRight, gsPlaying, false},
      {0, 11, asClimbUp, gsPlaying, true},   {0, 12, asClimbUp, gsPlaying, false},
      {0, -11, asFalling, gsPlaying, true},  {0, -12, asFalling, gsPlaying, false},
      {10, 11, asStand, gsPlaying, true},    {0, 22, asTrapped, gsPlaying, false},
      {0, 0, asTrapped, gsPlaying, true},    {0, 0, asReborn, gsPlaying, false},
      {0, 0, asStand, gsDigLeft, false},     {0, 0, asStand, gsDigRight, false},
      {0, 0, asStand, gsPaused, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " " << ActorStateId(c.guardState) << " "
                                    << GameStateId(c.gameState));
    Game.Lives = 3;
    Game.State = c.gameState;
    host_.Sounds.clear();
    PlaceHero(5, 10);
    TActor& g = PlaceGuard(1, 5, 10, c.guardState);
    g.X += c.dx;
    g.Y += c.dy;
    CheckGuardTouch();
    EXPECT_EQ(Game.Lives, c.kills ? 2 : 3);
    // A kill plays the sndKillCW sound exactly once.
    EXPECT_EQ(host_.Sounds == std::vector<int>{sndKillCW}, c.kills);
  }
}

TEST_F(Guards, OnlyTheFirstTouchingGuardKills) {
  LoadTiles({kOpen});
  PlaceHero(5, 10);
  // Guard 1 is far away at column 3, while guards 2 and 3 both sit on the hero. Still only one
  // life is lost, and the level goes to ending.
  PlaceGuard(1, 5, 3);
  PlaceGuard(2, 5, 10);
  PlaceGuard(3, 5, 10);
  Game.Lives = 3;
  CheckGuardTouch();
  EXPECT_EQ(Game.Lives, 2);
  EXPECT_EQ(Game.State, gsEnding);
}

// ---- blocking and lookups -----------------------------------------------------

TEST_F(Guards, GuardBlockedByAnyOtherGuardsBox) {
  LoadTiles({kOpen});
  struct Case {
    int dx, dy;  // guard 2 relative to guard 1, in pixels
    std::uint8_t dir;
    bool blocked;
  };
  // For sideways moves, a guard ahead by up to 39 pixels blocks and one at 40 does not, and a
  // vertical offset of 21 still blocks while 22 does not. For vertical moves, 22 to 43 pixels
  // ahead block and 44 do not. A guard behind never blocks.
  const Case cases[] = {
      {20, 0, dirRight, true},  {40, 0, dirRight, false}, {39, 0, dirRight, true}, {20, 22, dirRight, false},
      {20, 21, dirRight, true}, {20, 0, dirLeft, false},  {-20, 0, dirLeft, true}, {-40, 0, dirLeft, false},
      {0, 22, dirDown, true},   {0, 44, dirDown, false},  {0, 43, dirDown, true},  {0, -22, dirUp, true},
      {0, -44, dirUp, false},   {0, 22, dirUp, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " dir " << int(c.dir));
    // Zeroing the count lets PlaceGuard raise it to exactly 2 in each case.
    Game.GuardCount = 0;
    PlaceGuard(1, 5, 10);
    TActor& other = PlaceGuard(2, 5, 10, asTrapped);  // trapped guards block too
    other.X += c.dx;
    other.Y += c.dy;
    EXPECT_EQ(GuardBlocked(1, c.dir), c.blocked);
    Game.GuardCount = 1;  // a slot beyond the guard count is never looked at
    EXPECT_FALSE(GuardBlocked(1, c.dir));
  }
}

TEST_F(Guards, ABlockedRunnerStandsFacingItsWay) {
  LoadTiles({kOpen});
  PlaceHero(0, 20);
  TActor& g = PlaceGuard(1, 0, 5, asRunRight);
  PlaceGuard(2, 0, 6, asWaiting);
  Run(1);
  // The blocked runner stays on its cell, stands facing right and keeps dirRight, which gives
  // image 3.
  EXPECT_EQ(g.X, CellToPixel(0, 5).X);
  EXPECT_EQ(g.State, asStandRight);
  EXPECT_EQ(g.Dir, dirRight) << "keeps the chosen direction";
  EXPECT_EQ(GuardImage(1), 3);
}

TEST_F(Guards, CellLookups) {
  PlaceHero(3, 4);
  EXPECT_TRUE(HeroAt(3, 4));
  EXPECT_FALSE(HeroAt(3, 5));
  // Positions outside the grid never match the hero.
  EXPECT_FALSE(HeroAt(-1, 4));
  EXPECT_FALSE(HeroAt(3, kCols));

  PlaceGuard(1, 7, 7);
  PlaceGuard(2, 3, 4);
  PlaceGuard(3, 3, 4);
  TActor& between = PlaceGuard(4, 2, 9);
  between.Y += 15;  // moving down: still counted in row 2
  PlaceGuard(5, 8, 8);
  // With two guards on one cell, the lower index is returned.
  EXPECT_EQ(GuardAt(3, 4), 2);
  // Guard 4 is 15 pixels down on its way from row 2 and still counts as in row 2.
  EXPECT_EQ(GuardAt(2, 9), 4);
  EXPECT_EQ(GuardAt(3, 9), 0);
  Game.GuardCount = 4;
  // Guard 5 lies beyond the lowered count and is not found. 0 means no guard.
  EXPECT_EQ(GuardAt(8, 8), 0);
}

// ---- the chase -------------------------------------------------------------

TEST_F(Guards, SameRowWalksAtTheHeroUnlessOnALadderWithAPitBetween) {
  struct Case {
    const char* name;
    int guardCol, heroCol;
    char underGuard;
    std::uint8_t dir;
  };
  // Row 1 has a pit at column 10 (empty over empty).
  const Case cases[] = {
      {"walks right", 5, 20, '=', dirRight},
      {"same cell: left", 5, 5, '=', dirLeft},
      {"floor over a pit: walks on", 5, 20, '=', dirRight},
      {"top of a ladder: waits", 5, 20, 'H', dirNone},
      {"on a ladder: waits", 5, 20, 'L', dirNone},
      {"pit not strictly between", 5, 10, 'H', dirRight},
      {"from the right: waits", 15, 3, 'H', dirNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string row1 = kOpen;
    // Row 2 has an open cell at column 10 over row 3's open column 10, which is the pit the cases
    // refer to.
    std::string row2 = "==========.=================";
    std::string row3 = kFloor;
    if (c.underGuard == 'H') row2[c.guardCol] = 'H';
    if (c.underGuard == 'L') row1[c.guardCol] = 'H';
    LoadTiles({kOpen, row1, row2, row3});
    PlaceHero(1, c.heroCol);
    TActor& g = PlaceGuard(1, 1, c.guardCol, asRunRight);
    EXPECT_EQ(ChooseGuardDirection(1), c.dir);
    EXPECT_EQ(g.State, c.dir == dirNone ? asStand : asRunRight);
  }
}

TEST_F(Guards, PitBetween) {
  struct Case {
    const char* row;
    const char* below;
    int c1, c2;
    bool pit;
  };
  // A pit is an open cell in the row whose cell below is also open, at a column strictly between
  // c1 and c2. A hole, trap door or chest below does not count, and neither does a bar or ladder
  // in the row itself.
  const Case cases[] = {
      {"............................", "=====.======================", 3, 7, true},
      {"............................", "=====.======================", 5, 7, false},  // an end, not between
      {"............................", "=====o======================", 3, 7, false},  // hole below
      {"............................", "=====T======================", 3, 7, false},  // trap door below
      {"............................", "=====$======================", 3, 7, false},  // chest below
      {".....-......................", "=====.======================", 3, 7, false},  // a bar holds
      {".....H......................", "=====.======================", 3, 7, false},  // a ladder holds
      {"............................", "======.=====================", 5, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.below << " " << c.c1 << ".." << c.c2);
    LoadTiles({c.row, c.below, kOpen, kFloor});
    EXPECT_EQ(PitBetween(0, c.c1, c.c2), c.pit);
  }
  LoadTiles({kOpen, kOpen, kOpen, kFloor});
  // The bottom row has no row under it, so it never has a pit.
  EXPECT_FALSE(PitBetween(kRows - 1, 0, 27)) << "the bottom row has no pits";
}

// A ladder going down from row 1 at column 5 through open space to a floor.
TEST_F(Guards, HeroMidLadderBelowSendsTheGuardUpElseItComesDown) {
  struct Case {
    const char* name;
    int heroRow;
    char besideHero;
    std::uint8_t dir;
  };
  // A hero mid-ladder with open space beside him makes the guard climb up, which the test checks
  // as asClimbUp. At the ladder's foot, or beside a wall or trap door, the guard comes down
  // instead.
  const Case cases[] = {
      {"hero mid-ladder in open space", 3, '.', dirUp},
      {"hero at the ladder foot", 4, '.', dirDown},
      {"hero beside a wall", 3, '#', dirDown},
      {"hero beside a trap door", 3, 'T', dirDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> rows = {kOpen,
                                     "=====H======================",
                                     ".....H......................",
                                     ".....H......................",
                                     ".....H......................",
                                     kFloor};
    // Column 6 is the cell right of the hero on the ladder.
    rows[c.heroRow][6] = c.besideHero;
    LoadTiles(rows);
    PlaceHero(c.heroRow, 5);
    TActor& g = PlaceGuard(1, 1, 5);
    EXPECT_EQ(ChooseGuardDirection(1), c.dir);
    Run(1);
    EXPECT_EQ(g.State, c.dir == dirUp ? asClimbUp : asClimbDown);
  }
}

TEST_F(Guards, LadderChaseHeadsForTheLeftmostLadderFirst) {
  // The guard stands in row 1 at column 12 beside the ladder down to the
  // hanging hero (column 14); ladders in its own row at columns 8 and 13.
  const std::vector<std::string> rows = {
      kOpen,
      "........H....H..............",
      "========H=====H=============",
      "..............H.............",
      "..............H.............",
      "..............H.............",
      kFloor,
  };
  LoadTiles(rows);
  PlaceHero(4, 14);
  PlaceGuard(1, 1, 12);
  std::uint8_t dir = dirNone;
  // From column 12 the chase picks the ladder at column 8 to the left, though the ladder at 13 is
  // nearer. On column 13 itself it gives dirUp.
  ASSERT_TRUE(LadderChase(1, 12, dir));
  EXPECT_EQ(dir, dirLeft) << "the left side is searched first";
  ASSERT_TRUE(LadderChase(1, 13, dir));
  EXPECT_EQ(dir, dirUp);
  PlaceHero(5, 14);  // at the foot: no chase
  // A hero at the ladder's foot gives no chase, and LadderChase returns false.
  EXPECT_FALSE(LadderChase(1, 12, dir));
}

// Guard on row 2 at column 10, hero on row 6 at column 20 (T = 4).
TEST_F(Guards, DescentPrefersExactThenTooShallowByDepthThenTooDeep) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::uint8_t dir;
  };
  //            0123456789012345678901234567
  const Case cases[] = {
      {"exact depth beats a nearer shallow one",
       {kOpen, kOpen, kOpen, "========H====H==============", "........H....H..............",
        "........H....H..............", "........=....H..............", kFloor},
       dirRight},
      {"too shallow beats a nearer too deep one",
       {kOpen, kOpen, kOpen, "=====H=====H================", ".....H.....H................",
        ".....H.....H................", ".....=....#H#...............", "...........H................", kFloor},
       dirLeft},
      {"the deeper of two shallow ones, though farther",
       {kOpen, kOpen, kOpen, "====H======H================", "....H......=................",
        "....H.......................", "....=.......................", kFloor},
       dirLeft},
      {"the shallower of two deep ones",
       {kOpen, kOpen, kOpen, "=======H=====H==============", ".......H.....H..............",
        ".......H.....H..............", "......#H#...#H#.............", ".......H.....H..............",
        ".......H.....=..............", ".......=....................", kFloor},
       dirRight},
      {"exact depth at equal distances: a tie goes right",
       {kOpen, kOpen, kOpen, "========H===H===============", "........H...H...............",
        "........H...H...............", "........H...H...............", kFloor},
       dirRight},
      {"equal depths: a tie goes right",
       {kOpen, kOpen, kOpen, "========H===H===============", "........H...H...............",
        "........=...=...............", kFloor},
       dirRight},
      {"only deeper on one side: that side",
       {kOpen, kOpen, kOpen, "========H===================", "........H...................",
        "........H...................", ".......#H#..................", "........H...................", kFloor},
       dirLeft},
      {"on the spot",
       {kOpen, kOpen, kOpen, "==========H=================", "..........H.................",
        "..........=.................", kFloor},
       dirDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadTiles(c.rows);
    PlaceHero(6, 20);
    PlaceGuard(1, 2, 10);
    EXPECT_EQ(ChooseGuardDirection(1), c.dir);
  }
}

// Guard on row 8 at column 10, hero on row 2 at column 20 (T = 6).
TEST_F(Guards, ClimbPrefersExactThenOvershootingByDistanceOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::uint8_t dir;
  };
  //            0123456789012345678901234567
  const Case cases[] = {
      {"exact height beats a nearer short one",
       {kOpen, kOpen, kOpen, "=============H==============", ".............H..............",
        ".............H..............", "........H....H..............", "........H....H..............",
        "........H....H..............", kFloor},
       dirRight},
      {"overshooting beats a nearer short one",
       {".............H..............", ".............H..............", ".............H..............",
        "============.H.=============", ".............H..............", ".............H..............",
        "........H....H..............", "........H....H..............", "........H....H..............", kFloor},
       dirRight},
      {"between two short ones the nearer, not the taller",
       {kOpen, kOpen, kOpen, kFloor, kOpen, kOpen, "...H........................", "...H.......H................",
        "...H.......H................", kFloor},
       dirRight},
      {"on the spot",
       {kOpen, kOpen, kOpen, "==========H=================", "..........H.................",
        "..........H.................", "..........H.................", "..........H.................",
        "..........H.................", kFloor},
       dirUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadTiles(c.rows);
    PlaceHero(2, 20);
    PlaceGuard(1, 8, 10);
    EXPECT_EQ(ChooseGuardDirection(1), c.dir);
  }
}

TEST_F(Guards, ClimbSearchCrossesHolesButNotGaps) {
  for (const char under : {'o', 'g', '.'}) {
    SCOPED_TRACE(under);
    std::string floor = kFloor;
    // Floor column 8 lies between the ladder at column 5 and the guard at column 10. A hole with
    // or without a guard still carries the search across, but a plain gap stops it.
    floor[8] = under;
    LoadTiles({kOpen, kOpen, kOpen, "=====H======================", ".....H......................",
               ".....H......................", ".....H......................", ".....H......................",
               ".....H......................", floor});
    PlaceHero(2, 20);
    PlaceGuard(1, 8, 10);
    std::uint8_t dir = dirNone;
    const bool found = PlanClimb(8, 10, dir, true);
    EXPECT_EQ(found, under != '.');
    EXPECT_EQ(dir, found ? dirLeft : dirNone);
  }
}

TEST_F(Guards, DepthAndHeightStopAtTheHerosRowWhereHeCouldStepOff) {
  //                   0123456789012345678901234567
  LoadTiles({kOpen, "=====H====H=================", ".....H....H.................", ".....H....H.................",
             "....#H#...H.................", ".....H....H.................", "==========H=================", kOpen,
             kFloor});
  PlaceHero(3, 20);
  // Values count the rows moved from the start row. From row 0, column 10 goes down 7 rows to row
  // 7, and column 5 stops at the hero's row 3.
  EXPECT_EQ(DescentDepth(0, 10), 7) << "nothing to step onto at row 3: on down through the gap in row 6";
  EXPECT_EQ(DescentDepth(0, 5), 3) << "brick under the left neighbour: stops at row 3";
  // Climbing from row 6, column 10 goes 6 rows up to row 0. Row 6, column 5 has no ladder, so its
  // height is 0.
  EXPECT_EQ(ClimbHeight(6, 10), 6) << "climbs past row 3 to the ladder's top";
  EXPECT_EQ(ClimbHeight(5, 5), 2) << "stops below row 3";
  EXPECT_EQ(ClimbHeight(6, 5), 0);

  // A bar beside the hero is a way off for climbing, not for descending.
  CurrentLevel.Tiles[3][11] = tlRope;
  RecomputeCellFlags();
  // The bar cuts the climb to 3 rows, ending at the hero's row 3, but the descent down column 10
  // still goes 7 rows.
  EXPECT_EQ(ClimbHeight(6, 10), 3);
  EXPECT_EQ(DescentDepth(0, 10), 7);

  PlaceHero(5, 20);
  EXPECT_EQ(DescentDepth(0, 10), 5) << "floor under the left neighbour at row 5";
  PlaceHero(15, 0);
  EXPECT_EQ(DescentDepth(0, 10), 7);
  // From the bottom row there is nowhere to descend.
  EXPECT_EQ(DescentDepth(kRows - 1, 3), 0);
}

// ---- moves -----------------------------------------------------------------

TEST_F(Guards, StandingOnAGuardsHead) {
  struct Case {
    const char* name;
    bool guardBelow;
    bool heroFallingBeside;
    std::uint8_t state;
    int dx, dy;
  };
  // A guard standing on a waiting guard walks 6 pixels toward the hero, but waits while the hero
  // falls in the next column. Without the guard below it falls 8 pixels.
  const Case cases[] = {
      {"walks off the head", true, false, asRunRight, 6, 0},
      {"waits for a hero falling beside", true, true, asStand, 0, 0},
      {"falls when the guard below has gone", false, false, asFalling, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game.GuardCount = 0;
    LoadTiles({kOpen, kOpen, kOpen, kOpen, kOpen, kOpen, kFloor});
    TActor& g = PlaceGuard(1, 4, 10, asStand);
    if (c.guardBelow) PlaceGuard(2, 5, 10, asWaiting);
    PlaceHero(4, 20);
    if (c.heroFallingBeside) {
      PlaceHero(4, 11);
      Game.Hero.State = asFalling;
    }
    UpdateGuard(1, rng_);
    EXPECT_EQ(g.State, c.state);
    EXPECT_EQ(g.X - CellToPixel(4, 10).X, c.dx);
    EXPECT_EQ(g.Y - CellToPixel(4, 10).Y, c.dy);
  }
}

TEST_F(Guards, WantedDownOnGroundCopiesTheHerosRequest) {
  LoadTiles({kOpen, kOpen, kFloor});
  PlaceGuard(1, 1, 10);
  // Left and right requests are copied into the direction and a run state. Up and dig requests are
  // refused: the direction stays dirDown and the state comes back as asStand.
  for (const auto& [request, ok, state, dir] :
       {std::tuple{dirLeft, true, asRunLeft, dirLeft}, std::tuple{dirRight, true, asRunRight, dirRight},
        std::tuple{dirUp, false, asStand, dirDown}, std::tuple{reqDigLeft, false, asStand, dirDown}}) {
    Game.Hero.Dir = request;
    std::uint8_t d = dirDown, s = 0;
    EXPECT_EQ(TryGuardMove(1, d, s), ok);
    EXPECT_EQ(s, state);
    EXPECT_EQ(d, dir);
  }
}

// ---- robustness --------------------------------------------------------------

// Random levels, random hero positions: five guards run for thousands of
// frames and never leave the grid (the sanitizers watch the indexing).
TEST_F(Guards, NeverLeaveTheGrid) {
  // Tiles are drawn from these characters, so open space and ladders appear more often than the
  // others. sizeof - 1 leaves out the string's terminating zero.
  const char kinds[] = "......##=HH-T$ho";
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    TRandom r(seed);
    std::vector<std::string> rows(kRows, kOpen);
    for (auto& row : rows)
      for (char& ch : row) ch = kinds[r.Next(sizeof kinds - 1)];
    LoadTiles(rows);
    Game.GuardCount = 0;
    for (int i = 1; i <= kMaxGuards; ++i) PlaceGuard(i, r.Next(kRows), r.Next(kCols), asRunRight);
    for (int frame = 0; frame < 3000; ++frame) {
      // Every 60 frames the hero jumps to a random cell with a random Dir from 0 to 7, so the
      // guards keep changing their chase.
      if (frame % 60 == 0) {
        PlaceHero(r.Next(kRows), r.Next(kCols));
        Game.Hero.Dir = static_cast<std::uint8_t>(r.Next(8));
      }
      UpdateGuards(r);
      for (int i = 1; i <= kMaxGuards; ++i) {
        const TActor& g = Game.Guards[i];
        // Each guard must stay between the first and last cell positions and keep an image from 0
        // to 16 on every frame.
        ASSERT_GE(g.X, kFieldX);
        ASSERT_LE(g.X, CellToPixel(0, kCols - 1).X);
        ASSERT_GE(g.Y, kFieldY);
        ASSERT_LE(g.Y, CellToPixel(kRows - 1, 0).Y);
        ASSERT_GE(GuardImage(i), 0);
        ASSERT_LE(GuardImage(i), 16);
      }
    }
  }
}

}  // namespace
