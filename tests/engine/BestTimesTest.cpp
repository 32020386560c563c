// The best-times file: what its reader takes and keeps, the time's measure,
// a change made on the file as another copy left it, a file that must not
// be written over, and the time a played level gets (a practice game's too).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Play.h"
#include "engine/BestTimes.h"
#include "engine/FileLock.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(BestTimesFormat, ReadsTimesAndKeepsWhatItCannotRead) {
  const std::string text =
      "# Cavewright best times: map set, level, frames, speed (tab-separated)\n"
      "Cavewright\t12\t820\t3\n"
      "My Set\t1\t100\t5\r\n"     // CR LF, a name with a space
      "Cavewright\t12\t700\t3\n"  // the same level again: the better stays
      "Cavewright\t12\t900\t3\n"
      "\n"
      "Cavewright\t0\t10\t3\n"     // level 0
      "Cavewright\t1000\t10\t3\n"  // past the largest set
      "Cavewright\t2\t0\t3\n"      // no frames
      "Cavewright\t2\t10\t6\n"     // no such speed
      "Cavewright\t2\t10\t3\textra\n"
      "..\t2\t10\t3\n"  // a name that could leave the folder
      "Cavewright 2 10 3\n"
      "a line from a newer game";  // no newline at the end
  const TBestTimes t = DecodeBestTimes(text);
  ASSERT_EQ(t.Times.size(), 2u);
  ASSERT_NE(t.Find("Cavewright", 12), nullptr);
  EXPECT_EQ(*t.Find("Cavewright", 12), (TBestTime{700, 3}));
  EXPECT_EQ(*t.Find("My Set", 1), (TBestTime{100, 5}));
  EXPECT_EQ(t.Find("cavewright", 12), nullptr) << "set names are kept as they are";
  EXPECT_EQ(t.Kept, (std::vector<std::string>{"Cavewright\t0\t10\t3", "Cavewright\t1000\t10\t3", "Cavewright\t2\t0\t3",
                                              "Cavewright\t2\t10\t6", "Cavewright\t2\t10\t3\textra", "..\t2\t10\t3",
                                              "Cavewright 2 10 3", "a line from a newer game"}));

  // Written back: every time and every kept line, and read again the same.
  const std::string again = EncodeBestTimes(t);
  const TBestTimes back = DecodeBestTimes(again);
  EXPECT_EQ(back.Times, t.Times);
  EXPECT_EQ(back.Kept, t.Kept);
  EXPECT_EQ(EncodeBestTimes(back), again);
}

TEST(BestTimesFormat, TimeIsPlayAtTheSpeedPlayed) {
  // Speed 1 is 10 frames a second, 3 is 25, 5 is 50.
  EXPECT_EQ(PlayMs({250, 1}), 25000);
  EXPECT_EQ(PlayMs({250, 3}), 10000);
  EXPECT_TRUE(BetterTime({250, 5}, {250, 1})) << "the same frames played faster take less time";
  EXPECT_TRUE(BetterTime({400, 3}, {300, 1}));
  EXPECT_FALSE(BetterTime({300, 1}, {300, 1}));
  const struct {
    std::int64_t Ms;
    const char* Text;
  } cases[] = {{0, "0:00"}, {999, "0:00"}, {41000, "0:41"}, {725999, "12:05"}, {3723000, "1:02:03"}, {-5, "0:00"}};
  for (const auto& c : cases) EXPECT_EQ(FormatPlayTime(c.Ms), c.Text) << c.Ms;
}

class BestTimesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFolders.Options = DataFolders.LevelMaps = dir_.string() + "/";
    ResetGame(host_);
  }
  void TearDown() override {
    SetHost(nullptr);
    FileLockWaitMs = 3000;
  }
  static TBestTimes Stored() {
    TBestTimes t;
    std::string error;
    EXPECT_TRUE(LoadBestTimes(t, error)) << error;
    return t;
  }
  TDataFolderScope folders_;
  TTempFolder folder_{"cw-best"};
  const fs::path& dir_ = folder_.Path();
  TRecordingHost host_;
};

TEST_F(BestTimesFile, KeepsTheBetterTimeAndWhatAnotherCopyStoredMeanwhile) {
  TBestTimeResult r = OfferBestTime("Cavewright", 3, {500, 3});
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_TRUE(r.NewBest);
  EXPECT_FALSE(r.HadBest);

  // Another copy of the game stores a level of its own, and a line this
  // copy cannot read, after this one has read the file.
  TBestTimes other = DecodeBestTimes(ReadBytes(BestTimesFilePath()));
  other.Times[{"Night Market", 7}] = {1200, 2};
  other.Kept.push_back("from another copy");
  WriteBytes(BestTimesFilePath(), EncodeBestTimes(other));

  r = OfferBestTime("Cavewright", 3, {600, 3});  // slower: not stored
  ASSERT_TRUE(r.Ok);
  EXPECT_FALSE(r.NewBest);
  EXPECT_EQ(r.Best, (TBestTime{500, 3}));
  r = OfferBestTime("Cavewright", 3, {400, 2});  // fewer frames, but slower play: 26.4 s against 20 s
  EXPECT_FALSE(r.NewBest);
  r = OfferBestTime("Cavewright", 3, {450, 3});
  EXPECT_TRUE(r.NewBest);
  EXPECT_EQ(r.Before, (TBestTime{500, 3}));

  const TBestTimes t = Stored();
  EXPECT_EQ(*t.Find("Cavewright", 3), (TBestTime{450, 3}));
  ASSERT_NE(t.Find("Night Market", 7), nullptr) << "the other copy's time is kept";
  EXPECT_EQ(t.Kept, std::vector<std::string>{"from another copy"});
}

TEST_F(BestTimesFile, AFileThatCannotBeReadOrLockedIsNeverWrittenOver) {
  // Larger than the reader takes.
  const std::string big(kMaxBestTimesBytes + 1, 'x');
  WriteBytes(BestTimesFilePath(), big);
  TBestTimeResult r = OfferBestTime("Cavewright", 1, {100, 3});
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Error.find("BestTimes.txt"), std::string::npos) << r.Error;
  EXPECT_EQ(ReadBytes(BestTimesFilePath()), big);

  // Not a plain file.
  fs::remove(BestTimesFilePath());
  fs::create_directory(BestTimesFilePath());
  EXPECT_FALSE(OfferBestTime("Cavewright", 1, {100, 3}).Ok);
  TBestTimes t;
  std::string error;
  EXPECT_FALSE(LoadBestTimes(t, error));
  fs::remove(BestTimesFilePath());

  // Another copy holds the lock for longer than the wait.
  FileLockWaitMs = 50;
  {
    TFileLock held(BestTimesFilePath());
    ASSERT_TRUE(held);
    r = OfferBestTime("Cavewright", 1, {100, 3});
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.empty());
  }
  EXPECT_FALSE(fs::exists(BestTimesFilePath()));
}

// The hero starts top-left beside a chest on row 0: one step right takes it
// and completes the level.
TLevelMap QuickLevel(int n) {
  TLevelMap l;
  for (auto& row : l.Tiles) row.fill(tlFloor);
  l.Tiles[0].fill(tlEmpty);
  l.Tiles[0][0] = tlCavewright;
  l.Tiles[0][1] = tlTreasure;
  l.Tiles[5][n] = tlLadder;
  return l;
}

TEST_F(BestTimesFile, APlayedLevelGetsItsFramesFromTheFirstMove) {
  ASSERT_TRUE(RewriteSet("Quick", {QuickLevel(1), QuickLevel(2), QuickLevel(3)}));
  Game.MapSetName = "Quick";
  Game.Options.Speed = 5;
  Game.Level = 2;
  PractiseLevel();
  EXPECT_TRUE(Game.Practice);
  EXPECT_FALSE(Game.ScoreEligible);
  ASSERT_NE(FramesUntil([] { return Game.State == gsReady; }), -1);
  Frames(40);  // waiting for the first move does not count
  ApplyCommand(cmdMoveRight);
  const int played = FramesUntil([] { return Game.State == gsEnding; }, 100);
  ASSERT_NE(played, -1);
  EXPECT_EQ(Game.LevelFrames, played);
  const TBestTimes t = Stored();
  ASSERT_NE(t.Find("Quick", 2), nullptr);
  EXPECT_EQ(*t.Find("Quick", 2), (TBestTime{played, 5}));
  EXPECT_TRUE(LevelTimeNote.Show);
  EXPECT_EQ(LevelTimeNote.Text, "Level 002 in 0:00 - best 0:00");

  // The practice game goes on to the next level and ends without an offer
  // to the high-score table.
  ASSERT_NE(FramesUntil([] { return Game.State == gsReady; }), -1);
  EXPECT_EQ(Game.Level, 3);
  EXPECT_TRUE(Game.Practice);
  FinishGame();
  EXPECT_EQ(host_.HighScoreOffers, 0);

  // A new game is a real one again; a demo stores no time.
  Game.State = gsNone;
  NewGame();
  EXPECT_FALSE(Game.Practice);
  EXPECT_TRUE(Game.ScoreEligible);
  EXPECT_FALSE(LevelTimeNote.Show);
  Game.Demo = true;
  ASSERT_NE(FramesUntil([] { return Game.State == gsReady; }), -1);
  ApplyCommand(cmdMoveRight);
  ASSERT_NE(FramesUntil([] { return Game.State == gsEnding; }, 100), -1);
  EXPECT_EQ(Stored().Find("Quick", 1), nullptr);

  // Nor do the tools, which set no player's folder (the file would land in
  // whatever folder they run in).
  Game.Demo = false;
  DataFolders.Options.clear();
  ASSERT_NE(FramesUntil([] { return Game.State == gsReady; }), -1);
  ApplyCommand(cmdMoveRight);
  ASSERT_NE(FramesUntil([] { return Game.State == gsEnding; }, 100), -1);
  EXPECT_FALSE(LevelTimeNote.Show);
}

}  // namespace
