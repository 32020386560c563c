// The demo mode of the game record: a game played while Game.Demo is set
// stores nothing at the places a game stores something (the completion count
// in the set file, the high-score offer at the game's end, the options file),
// however eligible the game would otherwise be.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Play.h"
#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/TextLevels.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The hero beside a chest on the top row: taking it and stepping on
// completes the level.
std::string QuickSet() {
  std::string text = "level 1\nC$..........................\n";
  for (int r = 1; r < kRows; ++r) text += std::string(kCols, '=') + "\n";
  return text + text;
}

class DemoModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFolders.LevelMaps = DataFolders.Options = dir_.string() + "/";
    ResetGame(host_);
    const TTextParseResult set = ParseTextLevels(QuickSet());
    ASSERT_TRUE(set.Ok) << set.Error;
    ASSERT_TRUE(RewriteSet("Quick", set.Levels));
    Game.MapSetName = "Quick";
    PlayRng().Seed(1);
  }
  void TearDown() override {
    SetHost(nullptr);
    Game.Demo = false;
  }
  TDataFolderScope folders_;
  TTempFolder folder_{"cw-demomode"};
  const fs::path& dir_ = folder_.Path();
  TRecordingHost host_;
};

TEST_F(DemoModeTest, AGameInDemoModeCountsNoCompletionOffersNoHighScoreAndWritesNoOptions) {
  const std::string before = ReadBytes(dir_ / "Quick.lms");
  Game.Demo = true;
  NewGame();
  ASSERT_TRUE(Game.ScoreEligible) << "a game from level 001 would enter the table";
  ASSERT_NE(FramesUntil([] { return Game.State == gsReady; }), -1);
  ApplyCommand(cmdMoveRight);
  ASSERT_NE(FramesUntil([] { return Game.State == gsEnding; }, 50), -1);
  EXPECT_FALSE(Game.ReplayLevel) << "the level was won";
  ASSERT_NE(FramesUntil([] { return Game.State == gsReady; }), -1);
  EXPECT_EQ(Game.Level, 2);

  ApplyCommand(cmdEndGame);
  EXPECT_EQ(Game.State, gsGameOver);
  EXPECT_EQ(host_.HighScoreOffers, 0);
  WriteOptions();

  EXPECT_EQ(ReadBytes(dir_ / "Quick.lms"), before);
  EXPECT_FALSE(fs::exists(OptionsFilePath()));
  EXPECT_TRUE(host_.Messages.empty());

  // The same game out of demo mode stores both, as always.
  ResetGame(host_);
  Game.MapSetName = "Quick";
  NewGame();
  ASSERT_NE(FramesUntil([] { return Game.State == gsReady; }), -1);
  ApplyCommand(cmdMoveRight);
  ASSERT_NE(FramesUntil([] { return Game.State == gsEnding; }, 50), -1);
  ASSERT_NE(FramesUntil([] { return Game.State == gsReady; }), -1);
  ApplyCommand(cmdEndGame);
  EXPECT_EQ(host_.HighScoreOffers, 1);
  WriteOptions();
  EXPECT_NE(ReadBytes(dir_ / "Quick.lms"), before);
  EXPECT_TRUE(fs::exists(OptionsFilePath()));
}

}  // namespace
