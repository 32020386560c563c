// A stuck player's help in the real play window: the Extras menu's level
// picker for practice (best times under the thumbnails, Play starting a
// practice game at the chosen level with "PRACTICE" on screen), a level's
// solution watched from the picker and from a level waiting for its first
// move, ended by a key, with the game in progress put back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "design/SelectLevel.h"
#include "engine/BestTimes.h"
#include "engine/Global.h"
#include "engine/Levels.h"
#include "extras/Extras.h"
#include "platform/App.h"
#include "playwindow/Main.h"
#include "playwindow/Watch.h"
#include "windows/WindowFixture.h"

namespace {

// Level n: the hero on the top row beside a chest (one step right completes
// it), a ladder in row 5 at column n to tell the levels apart.
std::string QuickSet(int levels) {
  std::string text;
  for (int n = 1; n <= levels; ++n) {
    text += "level 1\nC$..........................\n";
    for (int r = 1; r < kRows; ++r) {
      std::string row(kCols, '=');
      if (r == 5) row[static_cast<size_t>(n)] = 'H';
      text += row + "\n";
    }
  }
  return text;
}

class PractiseTest : public TWindowFixture {
 protected:
  void SetUp() override {
    StartPlatform();
    MakeProgramFolder("cw-practise");
    WriteTextSet("Test", QuickSet(5));
    ResetGame();
    UseFastClock();
  }
  void TearDown() override {
    StopWatching();
    TWindowFixture::TearDown();
  }
  // A shipped solution of level `level` of Test: `script` after its header.
  void ShipSolution(int level, const std::string& script) {
    const fs::path p =
        folder_ / "Demos" / "Test" / (std::string(level < 10 ? "00" : "0") + std::to_string(level) + ".txt");
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "# Level of Test: with seeds 7.\n" << script;
  }
  static bool HasColour(const TBitmap& b, const TRect& r, TColor c) {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (b.GetPixel(x, y) == c) return true;
    return false;
  }
};

TEST_F(PractiseTest, ThePickerShowsBestTimesAndPlayStartsAPracticeGameThere) {
  ASSERT_TRUE(OfferBestTime("Test", 2, {250, 3}).Ok);  // 10 s at speed 3
  TfrmMain& w = OpenPlayWindow("Test");
  std::string bestUnder2, bestUnder3, title;
  bool menuHidden = false;
  Drive([&] {
    auto* picker = Top<TfrmSelectLevel>();
    if (!picker) {
      if (auto* menu = Top<TfrmExtras>(); menu && !menu->Closing()) menu->ButtonClick(TfrmExtras::btnPractise);
      return true;
    }
    if (picker->Closing()) return true;
    title = picker->Caption();
    bestUnder2 = picker->Browser.Slots[2].Best->Caption();
    bestUnder3 = picker->Browser.Slots[3].Best->Caption();
    menuHidden = true;
    picker->ThumbnailClick(4);
    picker->pbSelectClick();  // Play
    return false;
  });
  w.ButtonClick(btnExtras);
  EXPECT_EQ(title, "Practise a Level");
  EXPECT_EQ(bestUnder2, "0:10 at 3");
  EXPECT_EQ(bestUnder3, "");
  EXPECT_TRUE(menuHidden);
  ASSERT_TRUE(RunUntil([] { return Game.State == gsReady; }));
  EXPECT_EQ(Game.Level, 4);
  EXPECT_EQ(CurrentLevel.Tiles[5][4], tlLadder) << "level 4 of the set is played";
  EXPECT_TRUE(Game.Practice);
  EXPECT_FALSE(Game.ScoreEligible);
  EXPECT_TRUE(HasColour(w.Background, {540, 46, 600, 62}, clr::PanelAmber)) << "PRACTICE in the status area";
  EXPECT_FALSE(TfrmExtras::ButtonActs(TfrmExtras::btnSaveGame));

  // Completed: the time against the best, until the next level's first move.
  w.HandleKeyDown(39, 0);
  ASSERT_TRUE(RunUntil([] { return Game.State == gsEnding; }));
  EXPECT_TRUE(LevelTimeNote.Show);
  EXPECT_EQ(LevelTimeNote.Text.rfind("Level 004 in 0:00 - best 0:00", 0), 0u) << LevelTimeNote.Text;

  // The Play button starts the real game at level 1 again.
  w.ButtonClick(btnEnd);
  w.ButtonClick(btnPlay);
  ASSERT_TRUE(RunUntil([] { return Game.State == gsReady; }));
  EXPECT_EQ(Game.Level, 1);
  EXPECT_FALSE(Game.Practice);
  EXPECT_TRUE(Game.ScoreEligible);
  EXPECT_FALSE(HasColour(w.Background, {540, 46, 600, 62}, clr::PanelAmber));
}

TEST_F(PractiseTest, WatchingFromAWaitingLevelLeavesTheGameAsItWas) {
  ShipSolution(1, "70 cmdMoveRight\n");
  TfrmMain& w = OpenPlayWindow("Test");
  w.ButtonClick(btnPlay);
  ASSERT_TRUE(RunUntil([] { return Game.State == gsReady; }));
  Game.Score = 1234;
  Game.Lives = 3;
  const TGameRecord before = Game;
  const TLevelMap level = CurrentLevel;
  const TLevelMap stored = [] {
    TLevelMap l;
    ReadLevel("Test", 1, l);
    return l;
  }();
  bool sawWatch = false, sawCompletion = false;
  Drive([&] {
    if (!Watching()) return true;
    sawWatch = sawWatch || Game.Demo;
    sawCompletion = sawCompletion || Game.State == gsEnding;
    return true;
  });
  w.HandleKeyDown(TfrmMain::kWatchKey, 0);  // returns when the solution has been played
  EXPECT_TRUE(sawWatch);
  EXPECT_TRUE(sawCompletion) << "the solution completes the level";
  EXPECT_FALSE(Watching());
  EXPECT_FALSE(Game.Demo);
  EXPECT_EQ(Game.State, gsReady);
  EXPECT_EQ(Game.Level, before.Level);
  EXPECT_EQ(Game.Score, 1234);
  EXPECT_EQ(Game.Lives, 3);
  EXPECT_EQ(Game.Hero.X, before.Hero.X);
  EXPECT_EQ(Game.TreasureLeft, before.TreasureLeft);
  EXPECT_EQ(CurrentLevel, level);
  TLevelMap after;
  ASSERT_TRUE(ReadLevel("Test", 1, after));
  EXPECT_EQ(after.Status, stored.Status) << "a watched solution counts no completion";
  EXPECT_FALSE(fs::exists(BestTimesFilePath())) << "nor a time";
  EXPECT_FALSE(w.BeforeFrame);
  EXPECT_FALSE(w.GameKeysLocked);

  // The game goes on from where it was: one step right completes it.
  w.HandleKeyDown(39, 0);
  ASSERT_TRUE(RunUntil([] { return Game.State == gsEnding; }));

  // A level without a solution: F5 is refused with a notice.
  ASSERT_TRUE(RunUntil([] { return Game.State == gsReady; }));
  EXPECT_EQ(Game.Level, 2);
  const int effects = w.EffectsPlayed();
  Drive([] { return true; });
  bool noticed = false;
  AnswerDialogsWith([&] {
    if (auto* f = dynamic_cast<TForm*>(w.TopOverlay()); f && !f->Closing()) {
      noticed = true;
      f->Close(mrOk);
    }
  });
  w.HandleKeyDown(TfrmMain::kWatchKey, 0);
  EXPECT_FALSE(Watching());
  EXPECT_EQ(w.LastEffect(), sndIllegalAction);
  EXPECT_GT(w.EffectsPlayed(), effects);
  EXPECT_TRUE(noticed) << "the notice says there is no solution";
}

TEST_F(PractiseTest, AKeyEndsAWatchFromThePickerAndThePickerComesBack) {
  // A recording that never completes the level: it would play on for a
  // while after its last command.
  ShipSolution(2, "70 cmdMoveLeft\n");
  TfrmMain& w = OpenPlayWindow("Test");
  int phase = 0;
  bool pickerHiddenWhileWatching = false, pickerBack = false;
  Drive([&] {
    auto* picker = Top<TfrmSelectLevel>();
    switch (phase) {
      case 0:
        if (auto* menu = Top<TfrmExtras>(); menu && !menu->Closing()) {
          phase = 1;
          menu->ButtonClick(TfrmExtras::btnPractise);
        }
        return true;
      case 1:
        if (!picker) return true;
        picker->ThumbnailClick(2);
        phase = 2;
        picker->pbWatchClick();  // returns when the watch has ended
        pickerBack = !picker->Hidden() && !picker->Watching();
        phase = 3;
        picker->pbCancelClick();
        return true;
      case 3:
        // Cancel goes back to the menu, which is closed here.
        if (auto* menu = Top<TfrmExtras>(); menu && !menu->Closing() && !menu->Hidden()) {
          menu->Close(mrCancel);
          return false;
        }
        return true;
      default: return true;
    }
  });
  TTimer keyDuringWatch(1, [&] {
    if (!Watching() || Game.State != gsPlaying) return;
    keyDuringWatch.Stop();
    auto* picker = Top<TfrmSelectLevel>();
    pickerHiddenWhileWatching = picker && picker->Hidden();
    if (picker) Press(*picker, 32);  // Space: any key
  });
  keyDuringWatch.Start();
  w.ButtonClick(btnExtras);
  EXPECT_TRUE(pickerHiddenWhileWatching);
  EXPECT_TRUE(pickerBack);
  EXPECT_FALSE(Watching());
  EXPECT_EQ(Game.State, gsNone);
  EXPECT_FALSE(Game.Demo);
}

}  // namespace
