// Holes: the dig, open and refill timeline, who dies when a hole fills in,
// where a dead guard is reborn.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Play.h"
#include "engine/Holes.h"

namespace {

// Base fixture that resets the global game against a recording host before each test, so every
// test starts from the same state and its sounds, drawn cells and messages can be compared.
class HolesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGame(host_); }
  // Detaches the host before host_ is destroyed along with the fixture.
  void TearDown() override { SetHost(nullptr); }
  TRecordingHost host_;
};

// Traced timeline: the first frame starts the dig, updates 1 to 11 keep digging, update 12 opens
// the hole, update 212 starts closing it and update 230 refills it.
TEST_F(HolesTest, AHoleIsDugInTwelveUpdatesStaysOpenTwoHundredAndRefillsInEighteen) {
  StartPlay(Art({"$", ".....C", "############################"}));
  ApplyCommand(cmdDigLeft);
  Frames(1);  // the dig starts in the hero's update; the hole's first update is next frame
  ASSERT_EQ(Game.State, gsDigLeft);
  ASSERT_EQ(Game.Holes.size(), 1u);
  EXPECT_EQ(host_.Sounds.back(), sndDigHole);

  // The hero stands at row 1 column 5, so digging left opens the floor below and to the left, at
  // row 2 column 4.
  const auto tile = [] { return CurrentLevel.Tiles[2][4]; };
  Frames(11);
  EXPECT_EQ(tile(), tlDiggableFloor);
  EXPECT_EQ(Game.State, gsDigLeft);
  Frames(1);  // update 12
  EXPECT_EQ(tile(), tlHole);
  EXPECT_EQ(Game.State, gsPlaying);
  EXPECT_EQ(Game.Hero.State, asStandLeft);
  // Row 1 column 4 sits above the open hole and loses its support while the hole is open.
  EXPECT_TRUE(CellFlags[1][4] & Unsupported) << "flags follow the open hole";

  Frames(199);  // update 211: the 199th open update
  EXPECT_FALSE(Game.Holes[0].Closing);
  // Update 212, the 200th open update, sets Closing; the refill then takes updates 213 to 230.
  Frames(1);
  EXPECT_TRUE(Game.Holes[0].Closing);
  Frames(17);  // update 229
  EXPECT_EQ(tile(), tlHole);
  ASSERT_EQ(Game.Holes.size(), 1u);
  // Cleared so that the check below sees only the redraw made by the refill.
  host_.DrawnCells.clear();
  Frames(1);  // update 230
  EXPECT_EQ(tile(), tlDiggableFloor);
  EXPECT_TRUE(Game.Holes.empty());
  EXPECT_EQ(host_.DrawnCells, (std::vector<TCell>{{2, 4}}));
  EXPECT_FALSE(CellFlags[1][4] & Unsupported);
  // The hero was never in the hole, so no life is lost.
  EXPECT_EQ(Game.Lives, 5);
}

TEST_F(HolesTest, HolesOnlyAgeWhileTheGameRuns) {
  StartPlay(Art({"$", ".....C", "############################"}));
  ApplyCommand(cmdDigLeft);
  // One frame to start the dig plus twelve dig updates, so the hole is open.
  Frames(13);
  ASSERT_EQ(CurrentLevel.Tiles[2][4], tlHole);
  const int openTime = Game.Holes[0].OpenTime;
  ApplyCommand(cmdPause);
  Frames(300);
  EXPECT_EQ(Game.Holes[0].OpenTime, openTime);
  ApplyCommand(cmdPause);
  Frames(1);
  // Pausing leaves OpenTime unchanged; the first running frame after unpausing ages it by exactly
  // one.
  EXPECT_EQ(Game.Holes[0].OpenTime, openTime - 1);
}

// A hole at (4,10) one update from filling in, with the actors placed by hand.
class RefillTest : public HolesTest {
 protected:
  // Row 4 holds the floor under test; Lives 3 and TreasureLeft 1 give the death and last-chest
  // tests something to count down, and the hero at (0,20) is far from the hole.
  void SetUp() override {
    HolesTest::SetUp();
    LoadTiles(Art({"$", "", "", "", "##########o#################"}));
    Game.State = gsPlaying;
    Game.Lives = 3;
    Game.TreasureLeft = 1;
    PlaceHero(0, 20);
    Game.Holes.push_back(HoleAboutToFill(4, 10));
  }
  static void PlaceHero(int row, int col) { PutOnCell(Game.Hero, row, col); }
  // Pre-increment makes the first added guard index 1, which is what the tests and KillGuard's
  // index checks expect.
  static void AddGuard(int row, int col, std::uint8_t state, bool chest = false) {
    TActor& g = Game.Guards[++Game.GuardCount];
    PutOnCell(g, row, col);
    g.State = state;
    g.HasTreasure = chest;
  }
  // A fixed seed keeps the rebirth cell and rebirth time the same on every run.
  TRandom rng_{7};
};

TEST_F(RefillTest, AGuardInTheHoleOrFallingIntoItDiesAndIsRebornBelowRowZero) {
  struct Case {
    const char* name;
    int row;
    std::uint8_t state;
    bool dies;
  };
  for (const Case& c : {Case{"trapped in the hole", 4, asTrapped, true}, Case{"falling into it", 3, asFalling, true},
                        Case{"climbing out above it", 3, asClimbOut, false}}) {
    SCOPED_TRACE(c.name);
    // Re-running SetUp resets the game for each case, so the guard added below lands at index 1
    // again.
    SetUp();
    if (c.state == asTrapped) CurrentLevel.Tiles[4][10] = tlGuardInHole;
    AddGuard(c.row, 10, c.state);
    UpdateHoles(rng_);
    EXPECT_EQ(CurrentLevel.Tiles[4][10], tlDiggableFloor);
    EXPECT_TRUE(Game.Holes.empty());
    if (c.dies) {
      EXPECT_EQ(Game.Guards[1].State, asReborn);
      EXPECT_EQ(Game.Guards[1].RebirthTime, 23);
      // Rows 1 to 3 are empty here, so row 1 is the first row below the top that has a free cell.
      EXPECT_EQ(GuardCell(1).Row, 1);
      EXPECT_EQ(Game.PendingScore, 75);
    } else {
      EXPECT_EQ(Game.Guards[1].State, asClimbOut);
      EXPECT_EQ(GuardCell(1), (TCell{3, 10}));
      EXPECT_EQ(Game.PendingScore, 0);
    }
  }
}

// Both guards share the cell, but only index 1 is killed; index 2 stays trapped in place even
// though the tile refills.
TEST_F(RefillTest, OnlyTheLowestNumberedGuardInTheHoleDies) {
  AddGuard(4, 10, asTrapped);
  AddGuard(4, 10, asTrapped);
  UpdateHoles(rng_);
  EXPECT_EQ(Game.Guards[1].State, asReborn);
  EXPECT_EQ(Game.Guards[2].State, asTrapped);
  EXPECT_EQ(GuardCell(2), (TCell{4, 10}));
}

// The chest a dying guard carries counts as collected: 250 for the chest plus 75 for the guard,
// the hidden ladder at (2,5) turns into a ladder, and the only sound is the collection sound.
TEST_F(RefillTest, AGuardDyingWithTheLastChestPaysForItAndShowsTheHiddenLadders) {
  CurrentLevel.Tiles[2][5] = tlHiddenLadder;
  AddGuard(4, 10, asTrapped, true);
  UpdateHoles(rng_);
  EXPECT_FALSE(Game.Guards[1].HasTreasure);
  EXPECT_EQ(Game.TreasureLeft, 0);
  EXPECT_EQ(Game.PendingScore, 250 + 75);
  EXPECT_EQ(CurrentLevel.Tiles[2][5], tlLadder);
  EXPECT_EQ(host_.Sounds, (std::vector<int>{sndCollectTreasure}));
}

// Lives go from 3 to 2 and the level is set to replay; the later hole is dropped along with the
// rest and never opens, so its tile stays diggable floor.
TEST_F(RefillTest, TheHeroInTheHoleDiesAndLaterHolesWaitForTheReplay) {
  PlaceHero(4, 10);
  THole later;  // would finish its dig in this very update
  later.Row = 4;
  later.Col = 14;
  later.Phase = 3;
  later.Tick = 1;
  Game.Holes.push_back(later);
  UpdateHoles(rng_);
  EXPECT_EQ(Game.Lives, 2);
  EXPECT_EQ(Game.State, gsEnding);
  EXPECT_TRUE(Game.ReplayLevel);
  EXPECT_TRUE(Game.Holes.empty());
  EXPECT_EQ(CurrentLevel.Tiles[4][14], tlDiggableFloor);
  EXPECT_EQ(host_.Sounds, (std::vector<int>{sndKillCW}));
}

// Both holes fill in the same update, but only the first is removed; the twin is marked Done and
// is removed on the next call.
TEST_F(RefillTest, AtMostOneFilledHoleIsFreedPerFrame) {
  THole twin = Game.Holes[0];
  twin.Col = 12;
  Game.Holes.push_back(twin);
  UpdateHoles(rng_);
  ASSERT_EQ(Game.Holes.size(), 1u);
  EXPECT_EQ(Game.Holes[0].Col, 12);
  EXPECT_TRUE(Game.Holes[0].Done);
  UpdateHoles(rng_);
  EXPECT_TRUE(Game.Holes.empty());
}

// Index 0 and any index above GuardCount each log an error and change nothing.
TEST_F(RefillTest, KillGuardRefusesIndexesOutsideTheGuards) {
  AddGuard(4, 10, asTrapped);
  KillGuard(0, rng_);
  KillGuard(2, rng_);
  EXPECT_EQ(host_.Messages,
            (std::vector<std::string>{"ERROR: KillGuard index = 0", "ERROR: KillGuard index too large"}));
  EXPECT_EQ(Game.Guards[1].State, asTrapped);
  EXPECT_EQ(Game.PendingScore, 0);
}

// 200 draws from a seeded generator are enough to collect every cell the choice may give; when no
// row has a free cell, the result is (0,0).
TEST_F(HolesTest, RebirthTakesTheFirstRowBelowTheTopWithAFreeCell) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    TCell hero;
    std::set<std::pair<int, int>> cells;  // every cell the draw may give
  };
  const std::string full(kCols, '=');
  const std::vector<Case> cases = {
      {"row 1 free, never row 0", {"", "===..=.====================="}, {5, 5}, {{1, 3}, {1, 4}, {1, 6}}},
      {"rows 1 and 2 full", {"", full, full, "=======.===================="}, {5, 5}, {{3, 7}}},
      {"a hidden ladder is free", {"", "====h======================="}, {5, 5}, {{1, 4}}},
      {"never the hero's cell", {"", "====.=======================", "=========.=================="}, {1, 4}, {{2, 9}}},
      {"no free cell at all",
       {"", full, full, full, full, full, full, full, full, full, full, full, full, full, full, full},
       {0, 5},
       {{0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadTiles(Art(c.rows));
    // The hero's cell is excluded, so in the fourth case row 1's only free cell is taken and row 2
    // column 9 is chosen.
    const TPoint p = CellToPixel(c.hero.Row, c.hero.Col);
    Game.Hero.X = p.X;
    Game.Hero.Y = p.Y;
    TRandom rng(3);
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 200; ++i) {
      const TCell cell = ChooseRebirthCell(rng);
      seen.insert({cell.Row, cell.Col});
    }
    // Set equality means every allowed cell appeared and no other cell did.
    EXPECT_EQ(seen, c.cells);
  }
}

}  // namespace
