// The hero: move timing, the first move, where falls end, chests, digging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Play.h"
#include "engine/Hero.h"
#include "engine/Holes.h"
#include "engine/TextLevels.h"

namespace {

// Pads each line to the playfield's width with empty cells; rows not given
// are solid floor.
class HeroTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGame(host_); }
  void TearDown() override { SetHost(nullptr); }
  // Puts a tile under the hero after set-up (his start tile is cleared then).
  static void TileUnderHero(char c) {
    const TCell h = HeroCell();
    CurrentLevel.Tiles[h.Row][h.Col] = static_cast<std::uint8_t>(TileFromChar(c));
    RecomputeCellFlags();
  }
  TRecordingHost host_;
};

struct MoveCase {
  const char* name;
  std::vector<std::string> art;
  char heroTile;  // tile put under the hero after set-up
  std::uint8_t command;
  int dx, dy;  // cell direction of the move
  std::uint8_t state;
};

TEST_F(HeroTest, EveryMoveTakesSixFramesPerCellAndStartsOnTheNextFrame) {
  const std::vector<MoveCase> cases = {
      {"run right", Art({"$", "..C"}), '.', cmdMoveRight, 1, 0, asRunRight},
      {"run left", Art({"$", "..........C"}), '.', cmdMoveLeft, -1, 0, asRunLeft},
      {"bar right", Art({"$", "..C-----"}), '.', cmdMoveRight, 1, 0, asRopeRight},
      {"bar left", Art({"$", "..-----C"}), '.', cmdMoveLeft, -1, 0, asRopeLeft},
      {"climb up", Art({"$", "..H", "..H", "..H", "..H", "..H", "..C"}), 'H', cmdMoveUp, 0, -1, asClimbUp},
      {"climb down", Art({"$", "..C", "..H", "..H", "..H", "..H", "..H"}), '.', cmdMoveDown, 0, 1, asClimbDown},
      {"fall", Art({"$", "..C", "", "", "", "", ""}), '.', cmdMoveDown, 0, 1, asFalling},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGame(host_);
    StartPlay(c.art);
    TileUnderHero(c.heroTile);
    const TPoint start{Game.Hero.X, Game.Hero.Y};
    const int cellX = c.dx * kCellW, cellY = c.dy * kCellH;
    const int firstX = c.dx * 6, firstY = c.dy * 8;
    // Expected offset from the start after each of the first 16 frames.
    const std::vector<std::pair<int, TPoint>> expected = {
        {1, {firstX, firstY}},        {4, {cellX, cellY}},
        {5, {cellX, cellY}},          {6, {cellX + firstX, cellY + firstY}},
        {10, {2 * cellX, 2 * cellY}}, {11, {2 * cellX, 2 * cellY}},
        {16, {3 * cellX, 3 * cellY}},
    };
    ApplyCommand(c.command);
    int frame = 0;
    for (const auto& [at, off] : expected) {
      Frames(at - frame);
      frame = at;
      EXPECT_EQ(Game.Hero.X - start.X, off.X) << "after frame " << at;
      EXPECT_EQ(Game.Hero.Y - start.Y, off.Y) << "after frame " << at;
    }
    EXPECT_EQ(Game.Hero.State, c.state);
  }
}

TEST_F(HeroTest, NobodyMovesUntilTheFirstCommandThatCanBeCarriedOut) {
  StartPlay(Art({"$", "..C.......G"}));
  const TActor guardAtStart = Game.Guards[1];
  ApplyCommand(cmdMoveUp);  // no ladder: refused, and it releases nobody
  Frames(40);
  EXPECT_EQ(Game.Hero.State, asWaiting);
  EXPECT_EQ(Game.Guards[1].State, asWaiting);
  EXPECT_EQ(Game.Guards[1].X, guardAtStart.X);

  ApplyCommand(cmdMoveRight);
  Frames(1);
  EXPECT_EQ(Game.Hero.State, asRunRight);
  // Released in the same frame, and the guard's first decision is taken at once.
  EXPECT_NE(Game.Guards[1].State, asWaiting);
  EXPECT_NE(Game.Guards[1].X, guardAtStart.X);
}

// The hero walks off a ledge into column 3; once he is falling, the command
// decides where the fall ends.
TEST_F(HeroTest, FallsEndOnABarOrAGuardsHeadUnlessHeAsksToGoDown) {
  struct Case {
    const char* name;
    std::vector<std::string> art;
    std::uint8_t command;
    TCell end;
    std::uint8_t state;
    int lives;
  };
  const auto bar = Art({"$", "..C", "===", "", "", "", "...-", "", "", ""});
  const auto guard = Art({"$", "..C", "===", "", "", "", "", "", "", "..=G="});
  const std::vector<Case> cases = {
      {"stop key on a bar", bar, cmdNone, {6, 3}, asFalling, 5},
      {"up on a bar", bar, cmdMoveUp, {6, 3}, asFalling, 5},
      {"down through a bar", bar, cmdMoveDown, {9, 3}, asStand, 5},
      {"stop key on a guard", guard, cmdNone, {8, 3}, asFalling, 5},
      {"up on a guard", guard, cmdMoveUp, {8, 3}, asFalling, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGame(host_);
    StartPlay(c.art);
    ApplyCommand(cmdMoveRight);
    ASSERT_NE(FramesUntil([] { return Game.Hero.State == asFalling; }, 20), -1);
    ApplyCommand(c.command);
    Frames(120);
    EXPECT_EQ(HeroCell(), c.end);
    EXPECT_EQ(Game.Hero.Step, 0);
    EXPECT_EQ(Game.Hero.State, c.state);
    EXPECT_EQ(Game.Lives, c.lives);
  }
  // Asking to go down onto the guard takes the hero into it.
  ResetGame(host_);
  StartPlay(guard);
  ApplyCommand(cmdMoveRight);
  ASSERT_NE(FramesUntil([] { return Game.Hero.State == asFalling; }, 20), -1);
  ApplyCommand(cmdMoveDown);
  EXPECT_NE(FramesUntil([] { return Game.State == gsEnding; }, 120), -1);
  EXPECT_EQ(Game.Lives, 4);
}

TEST_F(HeroTest, RunningOntoAChestOverAGapLeavesItButFallingThroughOneTakesIt) {
  // Column 3: a chest at the ledge's end with nothing under it, a second
  // chest further down that he falls through, floor below that.
  StartPlay(Art({"", "..C$", "===.====", "===$====", "===.===="}));
  ASSERT_EQ(Game.TreasureLeft, 2);
  ApplyCommand(cmdMoveRight);
  Frames(60);
  EXPECT_EQ(HeroCell(), (TCell{4, 3}));
  EXPECT_EQ(CurrentLevel.Tiles[1][3], tlTreasure);
  EXPECT_EQ(CurrentLevel.Tiles[3][3], tlEmpty);
  EXPECT_EQ(Game.TreasureLeft, 1);
  EXPECT_EQ(Game.PendingScore + Game.Score, 250);
  EXPECT_EQ(host_.Sounds, (std::vector<int>{sndCollectTreasure}));
}

TEST_F(HeroTest, TakingTheLastChestShowsTheHiddenLaddersAndRowZeroOnlyCountsWithoutChests) {
  StartPlay(Art({"..h", "..h$..$", "..C===="}));
  TileUnderHero('H');
  ApplyCommand(cmdMoveUp);
  Frames(30);  // one cell up onto the hidden ladder, which holds but cannot be climbed
  EXPECT_EQ(HeroCell(), (TCell{1, 2}));
  ApplyCommand(cmdMoveRight);
  Frames(20);
  EXPECT_EQ(Game.TreasureLeft, 1);
  EXPECT_EQ(CurrentLevel.Tiles[0][2], tlHiddenLadder);
  Frames(20);
  EXPECT_EQ(Game.TreasureLeft, 0);
  EXPECT_EQ(CurrentLevel.Tiles[0][2], tlLadder);
  EXPECT_EQ(CurrentLevel.Tiles[1][2], tlLadder);
  EXPECT_TRUE(CellFlags[1][2] & CanClimbUp);
}

TEST_F(HeroTest, DigTestsRefuseEveryBlockedCase) {
  struct Case {
    const char* name;
    std::string above, hero, below;  // rows r-1, r, r+1 from column 0
    int col;
    bool left;
    bool expected;
    int guardX = -1, guardY = 0;  // a guard at this pixel position, if any
    int row = 1;
  };
  const TPoint c4 = CellToPixel(1, 4);
  const std::vector<Case> cases = {
      {"plain brick", "", "", "#####", 5, true, true},
      {"plain brick right", "", "", "#######", 5, false, true},
      {"solid floor", "", "", "####=", 5, true, false},
      {"trap door", "", "", "####T", 5, true, false},
      {"already open", "", "", "####o", 5, true, false},
      {"over an open hole", "", "", "#####o", 5, true, false},
      {"ladder above the brick", "", "....H", "#####", 5, true, false},
      {"chest above the brick", "", "....$", "#####", 5, true, false},
      {"hidden ladder above the brick", "", "....h", "#####", 5, true, true},
      {"open hole above the brick", "", "....o", "#####", 5, true, true},
      {"nothing under the hero", "", "", "#####.", 5, true, false},
      {"trap door under the hero", "", "", "#####T", 5, true, false},
      {"hanging on a bar", "", ".....-", "#####.", 5, true, true},
      {"on a ladder over a gap", "", ".....H", "#####.", 5, true, true},
      {"left edge", "", "", "#####", 0, true, false},
      {"right edge", "", "", std::string(28, '#'), 27, false, false},
      {"guard in the cell above", "", "", "#####", 5, true, false, c4.X, c4.Y},
      {"guard partly in it", "", "", "#####", 5, true, false, c4.X - 19, c4.Y},
      {"guard just clear of it", "", "", "#####", 5, true, true, c4.X - 20, c4.Y},
      {"on a guard's head", "", "", "#####.", 5, true, true, CellToPixel(2, 5).X, CellToPixel(2, 5).Y},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGame(host_);
    std::string below = c.below;
    below.resize(kCols, '#');
    LoadTiles(Art({c.above, c.hero, below, std::string(kCols, '#')}));
    const TPoint p = CellToPixel(c.row, c.col);
    Game.Hero.X = p.X;
    Game.Hero.Y = p.Y;
    if (c.guardX >= 0) {
      Game.GuardCount = 1;
      Game.Guards[1].X = c.guardX;
      Game.Guards[1].Y = c.guardY;
    }
    EXPECT_EQ(c.left ? CanDigLeft(c.row, c.col) : CanDigRight(c.row, c.col), c.expected);
  }
  ResetGame(host_);
  LoadTiles(Art({}));
  EXPECT_FALSE(CanDigLeft(15, 5)) << "nothing to dig below the bottom row";
}

// Digging from something that does not hold the hero for good: on a guard's
// head he drops once the dig is over; on a bar or ladder he stays.
TEST_F(HeroTest, AfterADigTheHeroDropsOnlyFromAGuardsHead) {
  struct Case {
    const char* name;
    char own;
    bool guardBelow;
    std::uint8_t dirAfter;
  };
  for (const Case& c : {Case{"bar", '-', false, dirNone}, Case{"ladder", 'H', false, dirNone},
                        Case{"guard's head", '.', true, dirDown}}) {
    SCOPED_TRACE(c.name);
    ResetGame(host_);
    StartPlay(Art({"$", "....C", c.guardBelow ? "...#G=" : "...#.="}));
    TileUnderHero(c.own);
    Game.State = gsPlaying;
    Game.Hero.State = asStand;  // past the first move, deciding on this frame
    Game.Hero.Divider = 1;
    Game.Hero.Dir = reqDigLeft;
    Frames(1);
    EXPECT_EQ(Game.State, gsDigLeft);
    EXPECT_EQ(Game.Hero.State, asDigLeft);
    EXPECT_EQ(Game.Hero.Dir, c.dirAfter);
    ASSERT_EQ(Game.Holes.size(), 1u);
    EXPECT_EQ(Game.Holes[0].Row, 2);
    EXPECT_EQ(Game.Holes[0].Col, 3);
  }
}

TEST_F(HeroTest, BlockedRequestsStayInForceAndAreObeyedOnceTheWayIsFree) {
  // A brick wall right of the hero; a dig right is refused each decision
  // while the wall stands, and the run right starts once it is gone.
  StartPlay(Art({"$", "..C#"}));
  ApplyCommand(cmdMoveLeft);
  Frames(5);  // one cell left; the next frame decides on (1,1)
  ApplyCommand(cmdMoveRight);
  Frames(12);
  EXPECT_EQ(HeroCell(), (TCell{1, 2}));
  EXPECT_EQ(Game.Hero.State, asRunRight) << "a blocked run keeps its state";
  CurrentLevel.Tiles[1][3] = tlEmpty;
  RecomputeCellFlags();
  Frames(8);
  EXPECT_EQ(HeroCell(), (TCell{1, 3}));
}

}  // namespace
