// A game through a real set file: level numbering past the set's end, the
// completion count written back, death and game over, the set-up scan, and
// what happens when the set file lets the game down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Play.h"
#include "engine/Global.h"
#include "engine/Errors.h"
#include "engine/Holes.h"
#include "engine/Levels.h"
#include "engine/TextLevels.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

int LoadedMarker() {
  for (int c = 0; c < kCols; ++c)
    if (CurrentLevel.Tiles[5][c] == tlLadder) return c;
  return -1;
}

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFolders.LevelMaps = dir_.string() + "/";
    ResetGame(host_);
    PlayRng().Seed(1);
  }
  void TearDown() override { SetHost(nullptr); }
  void MakeSet(const std::string& name, int levels) {
    std::vector<TLevelMap> l;
    for (int i = 1; i <= levels; ++i) l.push_back(QuickLevel(i));
    ASSERT_TRUE(RewriteSet(name, l));
    Game.MapSetName = name;
  }
  static TLevelMap Stored(const std::string& set, int n) {
    TLevelMap l;
    EXPECT_TRUE(ReadLevel(set, n, l));
    return l;
  }
  static void UntilReady() {
    ASSERT_NE(FramesUntil([] { return Game.State == gsReady; }), -1);
  }
  // Takes the chest beside the hero and steps on: the level is complete.
  static void Complete() {
    ApplyCommand(cmdMoveRight);
    ASSERT_NE(FramesUntil([] { return Game.State == gsEnding; }, 50), -1);
  }
  TDataFolderScope folders_;
  TTempFolder folder_{"cw-progress"};
  const fs::path& dir_ = folder_.Path();
  TRecordingHost host_;
};

TEST_F(ProgressTest, CountsAtTheirLargestValueStopThereInsteadOfWrapping) {
  // A level completed 2147483647 times, and a game whose score, men and
  // level number are at the largest value they can hold.
  MakeSet("Max", 2);
  TLevelMap first = Stored("Max", 1);
  first.Status = INT32_MAX;
  WriteLevel("Max", 1, first);
  NewGame();
  UntilReady();
  Game.Score = INT32_MAX - 100;
  Game.Lives = INT32_MAX;
  Game.Level = INT32_MAX;
  Game.LevelOffset = INT32_MAX - 1;  // still record 1
  Complete();
  EXPECT_EQ(Stored("Max", 1).Status, INT32_MAX);
  EXPECT_EQ(Game.Lives, INT32_MAX);
  UntilReady();
  EXPECT_EQ(Game.Score, INT32_MAX);
  EXPECT_EQ(Game.Level, INT32_MAX);
  EXPECT_EQ(Game.LevelOffset, INT32_MAX - 1);
  EXPECT_EQ(LoadedMarker(), 1);
  ExtraLife();
  EXPECT_EQ(Game.Lives, INT32_MAX);
  EXPECT_TRUE(host_.Messages.empty());
}

TEST_F(ProgressTest, PlayRunsPastTheLastLevelIntoTheFirstAndCountsEachCompletionInTheFile) {
  MakeSet("Trio", 3);
  NewGame();
  EXPECT_EQ(host_.Sounds, (std::vector<int>{sndStartGame}));
  EXPECT_EQ(Game.State, gsLoading);
  EXPECT_TRUE(Game.ScoreEligible);
  UntilReady();
  EXPECT_EQ(Game.Level, 1);
  EXPECT_EQ(LoadedMarker(), 1);

  struct Step {
    int level, offset, marker, lives;
  };
  for (const Step& s : {Step{2, 0, 2, 6}, Step{3, 0, 3, 7}, Step{4, 3, 1, 8}, Step{5, 3, 2, 9}}) {
    SCOPED_TRACE(s.level);
    Complete();
    UntilReady();
    EXPECT_EQ(Game.Level, s.level);
    EXPECT_EQ(Game.LevelOffset, s.offset);
    EXPECT_EQ(LoadedMarker(), s.marker);
    EXPECT_EQ(Game.Lives, s.lives);
  }
  EXPECT_EQ(Game.Score, 4 * (1500 + 250)) << "pending points are added at set-up";
  EXPECT_EQ(Game.PendingScore, 0);
  // Level 1 was completed twice (as 1 and as 4); what is written is the
  // level as stored, with its start tiles and chest, never as played.
  TLevelMap expected = QuickLevel(1);
  expected.Status = 2;
  EXPECT_EQ(Stored("Trio", 1), expected);
  EXPECT_EQ(Stored("Trio", 2).Status, 1);
  EXPECT_EQ(Stored("Trio", 3).Status, 1);
}

TEST_F(ProgressTest, DeathReplaysTheLevelWholeAndTheLastDeathEndsTheGame) {
  MakeSet("Duo", 2);
  NewGame();
  UntilReady();
  ApplyCommand(cmdMoveRight);
  Frames(7);  // the chest is taken, the hero is still on row 0 and moving
  ASSERT_EQ(CurrentLevel.Tiles[0][1], tlEmpty);
  ApplyCommand(cmdKillCavewright);
  EXPECT_EQ(Game.Lives, 4);
  EXPECT_EQ(Game.State, gsEnding);
  UntilReady();
  EXPECT_EQ(Game.Level, 1);
  EXPECT_EQ(CurrentLevel.Tiles[0][1], tlTreasure);
  EXPECT_EQ(Game.TreasureLeft, 1);
  EXPECT_EQ(Game.Hero.State, asWaiting);
  EXPECT_EQ(Stored("Duo", 1).Status, 0);

  Game.Lives = 1;
  ApplyCommand(cmdMoveLeft);  // blocked, but the level is now playing
  Game.PendingScore = 40;
  host_.Sounds.clear();
  ApplyCommand(cmdKillCavewright);
  EXPECT_EQ(Game.State, gsGameOver);
  EXPECT_EQ(Game.Lives, 0);
  EXPECT_EQ(Game.GuardCount, 0);
  EXPECT_EQ(Game.Score, 250 + 40);
  EXPECT_EQ(host_.Sounds, (std::vector<int>{sndKillCW, sndGameOver}));
  EXPECT_EQ(host_.HighScoreOffers, 1);
  Frames(200);
  EXPECT_EQ(Game.State, gsGameOver) << "the game over stays";
}

TEST_F(ProgressTest, CheatsAndDesignerPlayAreNeverOfferedToTheHighScores) {
  struct Case {
    const char* name;
    std::uint8_t command;  // applied in gsReady; cmdNone for designer play
  };
  for (const Case& c :
       {Case{"designer play", cmdNone}, Case{"skip level", cmdNextLevel}, Case{"extra life", cmdExtraLife}}) {
    SCOPED_TRACE(c.name);
    ResetGame(host_);
    MakeSet("Trio", 3);
    if (c.command == cmdNone) {
      Game.Level = 2;
      PlayDesignerLevel();
      UntilReady();
      EXPECT_EQ(Game.Level, 2);
      EXPECT_EQ(LoadedMarker(), 2);
    } else {
      NewGame();
      UntilReady();
      ApplyCommand(c.command);
      UntilReady();  // a skipped level's iris closes and the next one opens
    }
    EXPECT_FALSE(Game.ScoreEligible);
    ApplyCommand(cmdEndGame);
    EXPECT_EQ(Game.State, gsGameOver);
    EXPECT_EQ(host_.HighScoreOffers, 0);
  }
}

TEST_F(ProgressTest, SkippingALevelGivesNoBonusLifeOrCompletion) {
  MakeSet("Trio", 3);
  NewGame();
  UntilReady();
  ApplyCommand(cmdNextLevel);
  EXPECT_EQ(Game.State, gsEnding);
  EXPECT_EQ(host_.Sounds.back(), sndLevelComplete);
  UntilReady();
  EXPECT_EQ(Game.Level, 2);
  EXPECT_EQ(Game.Lives, 5);
  EXPECT_EQ(Game.Score + Game.PendingScore, 0);
  EXPECT_EQ(Stored("Trio", 1).Status, 0);
}

TEST_F(ProgressTest, DesignerPlayGoesOnToTheFollowingLevelOfTheSet) {
  MakeSet("Trio", 3);
  Game.Level = 2;
  PlayDesignerLevel();
  UntilReady();
  Complete();
  UntilReady();
  EXPECT_EQ(Game.Level, 3);
  EXPECT_EQ(Stored("Trio", 2).Status, 1);
}

TEST_F(ProgressTest, SetUpTakesFiveGuardsFromTheBottomRightAndTheFirstHeroTile) {
  LoadTiles({
      "............................",
      ".G.G.G......................",
      "..G.G.G.G...................",
      ".....C.........h............",
      ".C..........................",
  });
  Game.PendingScore = 120;
  Game.Holes.push_back(THole{});
  LevelSetUp();
  EXPECT_EQ(Game.GuardCount, 5);
  const std::vector<TCell> guards = {{2, 8}, {2, 6}, {2, 4}, {2, 2}, {1, 5}};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(GuardCell(i), guards[i - 1]) << "guard " << i;
    EXPECT_EQ(Game.Guards[i].State, asWaiting);
  }
  EXPECT_EQ(HeroCell(), (TCell{3, 5}));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      EXPECT_TRUE(CurrentLevel.Tiles[r][c] != tlGuard && CurrentLevel.Tiles[r][c] != tlCavewright);
  EXPECT_EQ(CurrentLevel.Tiles[3][15], tlLadder) << "no chests: the hidden ladders show at once";
  EXPECT_EQ(Game.Score, 120);
  EXPECT_EQ(Game.PendingScore, 0);
  EXPECT_TRUE(Game.Holes.empty());
  EXPECT_TRUE(RedrawBackground);
}

TEST_F(ProgressTest, ASetThatCannotStartChangesNothingButSaysWhy) {
  ASSERT_NO_THROW(CreateSet("Empty"));
  Game.MapSetName = "Empty";
  NewGame();
  EXPECT_EQ(Game.State, gsNone);
  EXPECT_EQ(host_.Sounds, (std::vector<int>{sndIllegalAction}));

  MakeSet("Trio", 3);
  Game.Level = 9;  // the designer's level is gone from the set
  PlayDesignerLevel();
  EXPECT_EQ(Game.State, gsNone);
  EXPECT_EQ(Game.Level, 9);
  EXPECT_EQ(host_.Messages, (std::vector<std::string>{"No more levels"}));

  Game.MapSetName = "Missing";
  EXPECT_THROW(NewGame(), EInOutError);
  EXPECT_EQ(Game.State, gsNone);
}

// The set file shrinks under a running game: the completion cannot be
// recorded, so nothing is written (the level as played must never reach the
// file); the player keeps the bonus, and the game ends once no next level
// can be read.
TEST_F(ProgressTest, ACompletionThatCannotBeReadBackIsNotWrittenAndTheGameEndsCleanly) {
  MakeSet("Trio", 3);
  NewGame();
  UntilReady();
  fs::resize_file(dir_ / "Trio.lms", 100);
  Complete();
  EXPECT_EQ(Game.Lives, 6);
  EXPECT_EQ(Game.PendingScore + Game.Score, 1500 + 250);
  EXPECT_EQ(fs::file_size(dir_ / "Trio.lms"), 100u);
  ASSERT_EQ(host_.Messages.size(), 1u);

  fs::remove(dir_ / "Trio.lms");
  ASSERT_NE(FramesUntil([] { return Game.State != gsEnding; }), -1);
  EXPECT_EQ(Game.State, gsGameOver);
  EXPECT_EQ(host_.Messages.size(), 2u);
  EXPECT_FALSE(fs::exists(dir_ / "Trio.lms"));
}

}  // namespace
