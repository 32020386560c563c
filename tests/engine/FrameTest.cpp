// One frame without drawing: the iris transitions, the order of the updates,
// the score count-up, the blink and the game-over animation; and the key
// commands as the play window and the simulator apply them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Play.h"
#include "engine/Global.h"
#include "engine/Holes.h"
#include "engine/Levels.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Every test starts from a reset game with the recording host installed and the play generator
// seeded with 1, so random choices repeat from run to run. TearDown detaches the host before host_
// is destroyed.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGame(host_);
    PlayRng().Seed(1);
  }
  void TearDown() override { SetHost(nullptr); }
  TRecordingHost host_;
};

// The numbers trace the iris growing by 10 a frame: from 10, 63 frames give 640. The 64th frame
// reaches 650 and sets the level up: one guard is counted from the 'G' and the hero is put on the
// 'C' at row 1, column 2.
TEST_F(FrameTest, TheIrisOpensInSixtyFourFramesAndThenSetsTheLevelUp) {
  LoadTiles(Art({"$", "..C.....G"}));
  Game.State = gsLoading;
  Game.IrisSize = 10;
  Frames(63);
  EXPECT_EQ(Game.State, gsLoading);
  EXPECT_EQ(Game.IrisSize, 640);
  EXPECT_EQ(Game.GuardCount, 0);
  Frames(1);
  EXPECT_EQ(Game.State, gsReady);
  EXPECT_EQ(Game.IrisSize, 650);
  EXPECT_EQ(Game.GuardCount, 1);
  EXPECT_EQ(HeroCell(), (TCell{1, 2}));
  // The copy request is reported once and then cleared, as the second call shows.
  EXPECT_TRUE(FrameNeedsBackgroundCopy()) << "the set-up background is copied next frame";
  EXPECT_FALSE(FrameNeedsBackgroundCopy());
}

// Both cases close to zero at 10 a frame: 640 - 64 * 10 and 650 - 65 * 10. A completion moves
// Level from 1 to 2, while a replay reads level 1 again and clears ReplayLevel.
TEST_F(FrameTest, TheIrisClosesFromWhereverItIsAndReadsTheNextOrTheSameLevel) {
  TDataFolderScope folders;
  TTempFolder dir("cw-frame");
  DataFolders.LevelMaps = dir.Slash();
  std::vector<TLevelMap> levels(2);
  // A single ladder at a different cell in each level lets the CurrentLevel comparison tell which
  // level was read.
  levels[0].Tiles[3][3] = tlLadder;
  levels[1].Tiles[4][4] = tlLadder;
  ASSERT_TRUE(RewriteSet("Pair", levels));
  struct Case {
    const char* name;
    int iris;
    bool replay;
    int frames;
    int level;
  };
  for (const Case& c : {Case{"after a completion", 640, false, 64, 2}, Case{"after a death", 650, true, 65, 1}}) {
    SCOPED_TRACE(c.name);
    // A fresh host each case starts Rebuilds at zero, so the count of one belongs to this case
    // alone.
    host_ = TRecordingHost{};
    ResetGame(host_);
    Game.MapSetName = "Pair";
    Game.Level = 1;
    Game.LevelCount = 2;
    Game.State = gsEnding;
    Game.IrisSize = c.iris;
    Game.ReplayLevel = c.replay;
    Frames(c.frames - 1);
    EXPECT_EQ(Game.State, gsEnding);
    Frames(1);
    EXPECT_EQ(Game.State, gsLoading);
    EXPECT_EQ(Game.IrisSize, 10);
    EXPECT_EQ(Game.Level, c.level);
    EXPECT_FALSE(Game.ReplayLevel);
    EXPECT_EQ(CurrentLevel, levels[c.level - 1]);
    EXPECT_EQ(host_.Rebuilds, 1);
  }
}

TEST_F(FrameTest, HolesAreUpdatedBeforeGuardsSoATrappedGuardDiesOnItsLastFrame) {
  LoadTiles(Art({"$", "", "", "", "##########g#################"}));
  Game.State = gsPlaying;
  Game.GuardCount = 1;
  TActor& g = Game.Guards[1];
  PutOnCell(g, 4, 10);
  g.State = asTrapped;
  // This guard update never comes, because the hole update earlier in the frame fills the hole.
  g.HoleTime = 1;  // would climb out in this frame's guard update
  Game.Holes.push_back(HoleAboutToFill(4, 10));
  // The hero is placed far from the guard so that no touch check interferes with the result.
  PutOnCell(Game.Hero, 0, 20);
  Game.Hero.State = asStand;
  Game.TreasureLeft = 1;
  Frames(1);
  EXPECT_EQ(g.State, asReborn);
  // The filled hole turns back into diggable floor, and the guard inside it is reborn instead of
  // climbing out.
  EXPECT_EQ(CurrentLevel.Tiles[4][10], tlDiggableFloor);
}

TEST_F(FrameTest, PendingPointsCountIntoTheScoreInShrinkingPortions) {
  struct Case {
    std::int32_t pending;
    int frames;
  };
  // Each pair gives the pending points and the frames the count-up takes: 99 points take 99
  // frames, one a frame, while 1000000 go in a single frame.
  for (const Case& c : {Case{250, 52}, Case{1500, 15}, Case{12345, 69}, Case{1000000, 1}, Case{99, 99}}) {
    SCOPED_TRACE(c.pending);
    Game.State = gsPaused;  // the count-up goes on while paused
    Game.Score = 7;
    Game.PendingScore = c.pending;
    int frames = 0;
    // The 1000-frame cap makes a stalled count-up fail the frame check instead of hanging the
    // test.
    while (Game.PendingScore > 0 && frames < 1000) {
      FrameCountUpScore();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(Game.Score, 7 + c.pending);
    FrameCountUpScore();
    EXPECT_EQ(Game.PendingScore, 0) << "nothing pending, nothing moves";
  }
  // With no game running, the count-up leaves pending points untouched.
  Game.State = gsNone;
  Game.PendingScore = 50;
  FrameCountUpScore();
  EXPECT_EQ(Game.PendingScore, 50);
}

TEST_F(FrameTest, TheHeroBlinksFifteenFramesOnAndOffUntilTheLevelStarts) {
  StartPlay(Art({"$", "..C"}));
  std::string seen;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    seen += Game.HeroVisible ? '1' : '0';
  }
  // The hero is shown for the first 14 frames, then blinks in runs of 15 frames: hidden, shown,
  // hidden, and shown again at frame 60.
  EXPECT_EQ(seen, std::string(14, '1') + std::string(15, '0') + std::string(15, '1') + std::string(15, '0') + "1");
  // The first move starts the level, and from then on the hero stays visible.
  ApplyCommand(cmdMoveRight);
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    ASSERT_TRUE(Game.HeroVisible);
  }
}

TEST_F(FrameTest, TheGameOverAnimationRunsUpAndDownFourTimesThenRests) {
  EXPECT_EQ(FrameGameOverImage(), -1) << "nothing outside game over";
  FinishGame();
  std::vector<int> images;
  for (int i = 0; i < 400; ++i) images.push_back(FrameGameOverImage());
  // First run: 0,0,1,1,...,13,13 then 12,12,...,0,0.
  for (int k = 0; k < 28; ++k) EXPECT_EQ(images[k], k / 2) << k;
  for (int k = 0; k < 26; ++k) EXPECT_EQ(images[28 + k], (25 - k) / 2) << k;
  // Later runs start at image 1, so each lasts 52 frames. Four runs show image 13 twice each,
  // which gives 8.
  EXPECT_EQ(images[54], 1) << "the next run starts one frame up";
  int tops = 0;
  for (int v : images) tops += v == 13;
  EXPECT_EQ(tops, 8);
  // After the four runs, 54 + 3 * 52 = 210 frames, the image rests at 0 and the cycle counter has
  // run down to 0.
  for (size_t k = 54 + 3 * 52; k < images.size(); ++k) ASSERT_EQ(images[k], 0) << k;
  EXPECT_EQ(Game.GameOverCycles, 0);
}

// One table row: the game state before, the command applied, the state expected after, and the
// hero's expected Dir.
struct CommandCase {
  const char* name;
  std::uint8_t before;
  std::uint8_t command;
  std::uint8_t after;
  std::uint8_t dir;  // the hero's request afterwards (starts as dirRight)
};

TEST_F(FrameTest, CommandsActOnlyInTheirStates) {
  const std::vector<CommandCase> cases = {
      {"first move starts the level", gsReady, cmdMoveLeft, gsPlaying, dirLeft},
      {"first dig starts the level", gsReady, cmdDigRight, gsPlaying, reqDigRight},
      {"moves while digging", gsDigLeft, cmdMoveUp, gsDigLeft, dirUp},
      {"no move while paused", gsPaused, cmdMoveDown, gsPaused, dirRight},
      {"unbound key stops the hero", gsPlaying, cmdNone, gsPlaying, reqStop},
      {"unbound key while digging", gsDigLeft, cmdNone, gsDigLeft, dirRight},
      {"kill does nothing when ready", gsReady, cmdKillCavewright, gsReady, dirRight},
      {"end game when ready", gsReady, cmdEndGame, gsGameOver, dirRight},
      {"end game not while loading", gsLoading, cmdEndGame, gsLoading, dirRight},
      {"pause while digging", gsDigRight, cmdPause, gsPaused, dirRight},
      {"no pause when ready", gsReady, cmdPause, gsReady, dirRight},
      {"skip level when ready", gsReady, cmdNextLevel, gsEnding, dirRight},
      {"no skip while digging", gsDigLeft, cmdNextLevel, gsDigLeft, dirRight},
      {"window commands are left to the window", gsPlaying, cmdHighScores, gsPlaying, dirRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGame(host_);
    // Lives and eligibility are set so that the cheats and end-game commands have something to act
    // on. The hero starts on dirRight, so an unchanged dirRight means the command left the request
    // alone.
    Game.Lives = 3;
    Game.ScoreEligible = true;
    Game.State = c.before;
    Game.Hero.Dir = dirRight;
    ApplyCommand(c.command);
    EXPECT_EQ(Game.State, c.after);
    EXPECT_EQ(Game.Hero.Dir, c.dir);
  }
}

TEST_F(FrameTest, PauseRemembersTheStateAndTheCheatsCostEligibility) {
  Game.State = gsDigLeft;
  // Pausing remembers the state it interrupted, so the second pause returns to gsDigLeft and not
  // to gsPlaying.
  ApplyCommand(cmdPause);
  ASSERT_EQ(Game.State, gsPaused);
  ApplyCommand(cmdPause);
  EXPECT_EQ(Game.State, gsDigLeft);

  Game.State = gsPlaying;
  Game.Lives = 3;
  Game.ScoreEligible = true;
  // The extra-life cheat adds one life and clears ScoreEligible; the kill cheat then takes a life
  // and ends the level.
  ApplyCommand(cmdExtraLife);
  EXPECT_EQ(Game.Lives, 4);
  EXPECT_FALSE(Game.ScoreEligible);

  Game.State = gsPlaying;
  ApplyCommand(cmdKillCavewright);
  EXPECT_EQ(Game.Lives, 3);
  EXPECT_EQ(Game.State, gsEnding);
}

}  // namespace

// The frames StillFrames lets the play window leave out must be frames that
// change nothing drawn: running them and skipping them leave the same game.
TEST_F(FrameTest, StillFramesChangeNothingButTheBlinkCounter) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    // True when StillFrames should report a positive count for the state the setUp builds.
    bool still;  // some frames may be left out
  };
  const std::vector<Case> cases = {
      {"no game",
       [] {
         Game.State = gsNone;
         Game.PendingScore = 40;
       },
       true},
      {"paused",
       [] {
         StartPlay(Art({"$", "..C.....G"}));
         ApplyCommand(cmdMoveRight);
         Frames(5);
         ApplyCommand(cmdPause);
       },
       true},
      {"paused while points count up",
       [] {
         StartPlay(Art({"$", "..C"}));
         ApplyCommand(cmdPause);
         // Points still counting up keep a paused game from being still, unlike the plain paused
         // case.
         Game.PendingScore = 250;
       },
       false},
      {"waiting for the first move",
       [] {
         StartPlay(Art({"$", "..C.....G"}));
         Frames(3);
       },
       true},
      {"waiting, the blink due next frame",
       [] {
         StartPlay(Art({"$", "..C"}));
         // After 14 waiting frames the blink is due on the next frame, so that frame is not still.
         Frames(14);
       },
       false},
      {"waiting for a background copy",
       [] {
         StartPlay(Art({"$", "..C"}));
         RedrawBackground = true;
       },
       false},
      {"playing",
       [] {
         StartPlay(Art({"$", "..C.....G"}));
         ApplyCommand(cmdMoveRight);
         Frames(2);
       },
       false},
      {"game over, animating", [] { FinishGame(); }, false},
      {"game over, at rest",
       [] {
         FinishGame();
         Frames(300);
       },
       true},
  };
  // For each state, running k frames and skipping k frames start from the same snapshot and must
  // end alike.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGame(host_);
    c.setUp();
    const int n = StillFrames();
    EXPECT_EQ(n > 0, c.still);
    if (n <= 0) continue;
    // The cap of 40 keeps a state that reports kStillForever finite to run.
    const int k = std::min(n, 40);
    const TGameRecord before = Game;
    // RedrawBackground lives outside Game, so it is saved and restored alongside the snapshot.
    const bool redraw = RedrawBackground;
    Frames(k);
    const TGameRecord ran = Game;
    Game = before;
    RedrawBackground = redraw;
    SkipStillFrames(k);
    for (const TGameRecord* g : std::initializer_list<const TGameRecord*>{&ran, &Game})
      EXPECT_EQ(g->HeroVisible, before.HeroVisible) << "a still frame showed no change";
    EXPECT_EQ(Game.BlinkTime, ran.BlinkTime);
    EXPECT_EQ(Game.State, ran.State);
    EXPECT_EQ(Game.Score, ran.Score);
    EXPECT_EQ(Game.PendingScore, ran.PendingScore);
    EXPECT_EQ(Game.GameOverPos, ran.GameOverPos);
    EXPECT_EQ(Game.Hero.X, ran.Hero.X);
    EXPECT_EQ(Game.Guards[1].X, ran.Guards[1].X);
    EXPECT_EQ(Game.Guards[1].Y, ran.Guards[1].Y);
    if (n < kStillForever) {
      Game = ran;
      // For a finite count, n - k + 1 more frames land on the first frame after the still ones,
      // which must toggle HeroVisible.
      Frames(n - k + 1);
      EXPECT_NE(Game.HeroVisible, before.HeroVisible) << "the frame after the still ones blinks";
    }
  }
}
