// The check after every frame that the fuzzers and the soak share
// (engine/Invariants.h), and the inputs the fuzzers found faults with, kept
// as regression cases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Fixture.h"
#include "support/TempFolder.h"
#include "Play.h"
#include "engine/Global.h"
#include "engine/Errors.h"
#include "engine/Invariants.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/SavedGames.h"
#include "engine/TextLevels.h"

namespace fs = std::filesystem;

namespace {

// Level builds a two-floor level through Art. A ladder column joins both floors. The level has two
// chests, one guard and the hero's start on the lower floor, so a scripted run can reach chests
// and meet the guard.
std::vector<std::string> Level() {
  return Art({
      "..........H",
      "..........H",
      "..$.......H.....G",
      "##########H#######",
      "..........H",
      "..C.....$.H",
      "##########H#######",
  });
}

class InvariantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown clears the host again with SetHost(nullptr), so the engine's globals do not keep
    // pointing at host_ after the fixture is gone.
    ResetGame(host_);
    // No set file stands behind the fixture: when the level ends, the game does.
    DataFolders.LevelMaps = "/nonexistent/";
    // With a set of one level, any Game.Level above 1 is out of the set. The "level in set" case
    // relies on this: Level 2 must be reported as not in a set of 1.
    Game.MapSetName = "Missing";
    Game.LevelCount = 1;
    // The tests expect the game to be sound as soon as StartPlay returns, before any frame has
    // run.
    StartPlay(Level());
  }
  void TearDown() override { SetHost(nullptr); }
  TRecordingHost host_;
};

TEST_F(InvariantsTest, APlayedLevelIsSoundAfterEveryFrame) {
  ASSERT_EQ(GameInvariantFault(), "");
  // Run right, dig, take both chests while the guard comes, and die.
  const std::vector<std::pair<int, std::uint8_t>> keys = {
      {1, cmdMoveRight},  {40, cmdDigLeft},   {60, cmdMoveRight}, {140, cmdMoveUp}, {200, cmdMoveLeft},
      {260, cmdDigRight}, {300, cmdMoveLeft}, {420, cmdPause},    {440, cmdPause},  {500, cmdKillCavewright}};
  // next walks keys, which must stay sorted by frame. The inner loop only applies entries whose
  // frame equals the current one, so an entry out of order would hold back every later key. For
  // example, at frame 1 cmdMoveRight is applied and next becomes 1; nothing more is applied until
  // frame 40.
  size_t next = 0;
  for (int frame = 1; frame <= 700; ++frame) {
    // Commands are applied before RunFrame, so each one is in force for the frame with its number.
    for (; next < keys.size() && keys[next].first == frame; ++next) ApplyCommand(keys[next].second);
    try {
      // When the level ends, loading the next one throws. The exception is swallowed, and the
      // check below still runs on whatever state that left.
      RunFrame(PlayRng());
    } catch (const EInOutError&) {
      // no set file behind the fixture: the next level cannot be read
    }
    // The frame number in the message points at the first frame whose state breaks a rule.
    ASSERT_EQ(GameInvariantFault(), "") << "frame " << frame;
  }
}

// Each case pairs a setter that damages one field with a piece of the fault text the check must
// produce; What only labels a failure.
struct TBreakCase {
  const char* What;
  // The lambdas capture nothing, so they convert to this plain function pointer and work on the
  // globals directly.
  void (*Break)();
  const char* Named;  // a part of the fault's text
};

TEST_F(InvariantsTest, EachBrokenFieldIsNamed) {
  // Ten frames after the first move leave the game in gsPlaying. The cases that set a state of
  // their own then start from a known one.
  ApplyCommand(cmdMoveRight);
  Frames(10);
  ASSERT_EQ(Game.State, gsPlaying);
  ASSERT_EQ(GameInvariantFault(), "");
  // Game, CurrentLevel and CellFlags are snapshotted together. Restoring all three before each
  // case keeps one case's damage from causing another case's message.
  const TGameRecord sound = Game;
  const TLevelMap level = CurrentLevel;
  const auto flags = CellFlags;
  const std::vector<TBreakCase> cases = {
      {"state", [] { Game.State = 42; }, "the game state is 42"},
      {"pause",
       [] {
         // A pause whose resume state is gsGameOver must be reported, even though both values are
         // valid states.
         Game.ResumeState = gsGameOver;
         Game.State = gsPaused;
       },
       "the state a pause resumes"},
      {"lives", [] { Game.Lives = -1; }, "lives is -1"},
      {"score", [] { Game.Score = -5; }, "the score is -5"},
      {"pending", [] { Game.PendingScore = -1; }, "the points counting up"},
      {"guards", [] { Game.GuardCount = 6; }, "the guard count is 6"},
      {"level in set", [] { Game.Level = 2; }, "is not in a set of 1"},
      {"iris",
       [] {
         Game.State = gsEnding;
         Game.IrisSize = 700;
       },
       "the iris is 700"},
      {"holes",
       [] {
         // All 21 holes sit on one in-grid cell, so only the count is at fault.
         Game.Holes.assign(21, THole{5, 5});
       },
       "the number of holes is 21"},
      {"hole",
       [] {
         // One hole outside the grid is added to the holes the ten frames left, so the check must
         // look at each hole, not just the count.
         Game.Holes.push_back(THole{16, 3});
       },
       "a hole lies off the grid"},
      {"guard off", [] { Game.Guards[1].Y = kFieldY - kCellH; }, "guard 1 is off the grid"},
      {"hero off", [] { Game.Hero.X = kFieldX + kCols * kCellW; }, "the hero is off the grid"},
      {"diagonal",
       [] {
         // Moving both coordinates by 3 puts the hero on neither a row nor a column.
         Game.Hero.X += 3;
         Game.Hero.Y += 3;
       },
       "between rows and columns"},
      {"between",
       [] {
         // A guard 3 pixels off his column with Step 0 is not mid-move, so he must be reported as
         // standing between cells.
         Game.Guards[1].X += 3;
         Game.Guards[1].Step = 0;
       },
       "stands between cells"},
      {"step", [] { Game.Hero.Step = 3; }, "the hero's step is 3"},
      {"chests", [] { ++Game.TreasureLeft; }, "the chests left are 3 but 2 lie on the grid"},
      {"carried", [] { Game.Guards[1].HasTreasure = true; }, "the guards carry 1"},
      {"flags", [] { CurrentLevel.Tiles[6][12] = tlEmpty; }, "the cell flags of row"},
  };
  // Each case runs alone from the restored snapshot, so the cases do not depend on their order.
  for (const TBreakCase& c : cases) {
    Game = sound;
    CurrentLevel = level;
    CellFlags = flags;
    c.Break();
    // find returns npos when the piece is missing, so a check that finds no fault fails here as
    // well. The message prints the whole fault text.
    EXPECT_NE(GameInvariantFault().find(c.Named), std::string::npos) << c.What << ": " << GameInvariantFault();
  }
}

TEST_F(InvariantsTest, AHeroNoLevelHasPlacedIsLeftAloneButGuardsAreChecked) {
  // A first level without a start tile leaves the hero at (0, 0).
  Game.Hero.X = 0;
  // With the hero at (0, 0) the check treats him as unplaced and skips him.
  Game.Hero.Y = 0;
  EXPECT_EQ(GameInvariantFault(), "");
  // Only the guard's X is moved to 0, and he is still reported, so the exemption covers only the
  // hero.
  Game.Guards[1].X = 0;
  EXPECT_NE(GameInvariantFault().find("guard 1 is off the grid"), std::string::npos);
}

// ---- saved games -------------------------------------------------------------------------

class SavedGameNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temp data folder gets a map set named Cavewright of five zero-filled level records.
    // Every slot naming that set therefore finds a file to start from.
    fs::create_directories(dir_ / "Level Maps");
    DataFolders.Options = dir_.string() + "/";
    DataFolders.LevelMaps = (dir_ / "Level Maps").string() + "/";
    WriteBytes(dir_ / "Level Maps" / "Cavewright.lms", std::string(5 * kLevelRecordSize, '\0'));
  }
  void TearDown() override { SetHost(nullptr); }
  // Resumes the slot; true when it started, checking that a refusal changed
  // nothing but the illegal-action sound.
  bool Resume(const TSavedGame& slot) {
    // Over the game-over screen of an ended game.
    ResetGame(host_);
    // Before the resume, the game is set to marker values: "Before", 77, 9, 0 lives and game over.
    // A refusal is then proved by these values staying exactly as set.
    Game.State = gsGameOver;
    Game.MapSetName = "Before";
    Game.Score = 77;
    Game.Level = 9;
    Game.Lives = 0;
    ResumeSlot = slot;
    // The sounds are cleared so the refusal check sees only what StartSavedGame played.
    host_.Sounds.clear();
    int frames = 0;
    // The callback counts frames run during the start; a refused slot must run none.
    const bool started = StartSavedGame([&] { ++frames; });
    if (!started) {
      EXPECT_EQ(host_.Sounds, std::vector<int>{sndIllegalAction});
      EXPECT_EQ(frames, 0);
      EXPECT_EQ(Game.MapSetName, "Before");
      EXPECT_EQ(Game.Score, 77);
      EXPECT_EQ(Game.Level, 9);
      EXPECT_EQ(Game.State, gsGameOver);
    }
    return started;
  }
  TDataFolderScope folders_;
  TTempFolder folder_{"cw-hardening"};
  // dir_ binds to folder_.Path(). Members initialise in declaration order, so folder_ must stay
  // declared above it.
  const fs::path& dir_ = folder_.Path();
  TRecordingHost host_;
};

TEST_F(SavedGameNumbersTest, NumbersNoSavedGameCanHaveAreRefusedBeforeAnythingChanges) {
  struct TCase {
    const char* What;
    std::int32_t Score, LevelOffset, Level, Lives;
    bool Starts;
  };
  const std::vector<TCase> cases = {
      {"a game at level 3 of the second pass, one life, no points", 0, 2, 3, 1, true},
      {"no lives", 100, 0, 2, 0, false},
      {"negative lives", 100, 0, 2, -3, false},
      {"level 0", 100, 0, 0, 5, false},
      {"the smallest level (level - 1 would wrap)", 100, 0, INT32_MIN, 5, false},
      {"a negative offset", 100, -5, 2, 5, false},
      {"an offset as large as the level", 100, 4, 4, 5, false},
      {"a negative score", -1, 0, 2, 5, false},
  };
  for (const TCase& c : cases) {
    // The fields in order are name, set, score, level offset, level and lives. The first case
    // shows the edges still allowed: score 0, one life, and offset 2 below level 3.
    const TSavedGame slot{"x", "Cavewright", c.Score, c.LevelOffset, c.Level, c.Lives};
    // Both the predicate and the real resume are checked, so the two must agree on every case.
    EXPECT_EQ(IsPlayableSavedGame(slot), c.Starts) << c.What;
    EXPECT_EQ(Resume(slot), c.Starts) << c.What;
    if (c.Starts) {
      EXPECT_EQ(GameInvariantFault(), "") << c.What;
    }
  }
}

TEST_F(SavedGameNumbersTest, TheFileTheFuzzerFoundListsAndRefusesItsDamagedGame) {
  // fuzz_saved_games: two whole records and a torn tail; the second record's
  // numbers are all 0xcdcdcdcd, and resuming it started a game with
  // -842150451 lives.
  const std::string hex =
      "05416c6963650000000000000000000000000000000a43617665777269676874000000000000000000000000e2040000"
      "00000000010000000500000003626f6200000000000000000000000000000000000a43617665777269676874000000cd"
      "cdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcd0000000000000000009f"
      "860100020000000400000001000000054361726f6c0000000000000000000000";
  // Each pair of hex digits becomes one byte; the string's length is even, so no digit is left
  // over.
  std::vector<std::uint8_t> bytes;
  for (size_t i = 0; i < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  std::vector<TSavedGame> list;
  // The torn tail makes the decode return false, yet the whole records before it are still listed.
  EXPECT_FALSE(DecodeSavedGames(bytes.data(), bytes.size(), list));  // the torn tail
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "Alice");
  EXPECT_EQ(list[1].Name, "bob");
  EXPECT_EQ(list[1].Lives, -842150451);
  // Resume resets the game each time. Refusing the damaged record does not block the sound one
  // after it, which starts with its stored lives and score.
  EXPECT_FALSE(Resume(list[1]));
  EXPECT_TRUE(Resume(list[0]));
  EXPECT_EQ(Game.Lives, 5);
  EXPECT_EQ(Game.Score, 1250);
}

TEST_F(SavedGameNumbersTest, TheFileReaderListsWhatTheByteReaderLists) {
  // Two whole records and 7 stray bytes, so both readers meet the same torn tail.
  std::string bytes(2 * kSavedGameSize + 7, '\0');
  EncodeSavedGame({"zed", "Cavewright", 5, 0, 1, 3}, reinterpret_cast<std::uint8_t*>(bytes.data()));
  EncodeSavedGame({"Amy", "Cavewright", 9, 0, 2, 4}, reinterpret_cast<std::uint8_t*>(bytes.data()) + kSavedGameSize);
  WriteBytes(SavedGamesFilePath(), bytes);
  std::vector<TSavedGame> fromFile, fromBytes;
  // Both readers return false for the tail and must still list the same records.
  EXPECT_FALSE(LoadSavedGames(fromFile));
  EXPECT_FALSE(DecodeSavedGames(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), fromBytes));
  ASSERT_EQ(fromFile.size(), 2u);
  EXPECT_EQ(fromFile, fromBytes);
  // Amy is listed first though her record was written second, and the byte reader gives the same
  // order.
  EXPECT_EQ(fromFile[0].Name, "Amy");
}

// ---- text levels ---------------------------------------------------------------------------

TEST(TextLevelsFuzzFindings, AStatusOfManyDigitsIsRefusedWithoutAddingThemAllUp) {
  // fuzz_text_levels: a level line whose status runs on into more than
  // nineteen digits; every digit was added up though the status was already
  // refused, and the sum overflowed (the sanitizer build stopped there).
  const std::string found(
      "\x3b\x20\x6c\x65\x76\x65\x6c\x20\x31\x0a\x6c\x65\x76\x65\x6c\x20\x31\x2e\x24\x72\x65\x73\x65\x72\x76\x65\x2e\x64"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x53\x53\x53\x53"
      "\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53"
      "\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53"
      "\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53"
      "\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53"
      "\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53"
      "\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\x53\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\x30\x30\x31\x31\x32\x32"
      "\x33\x33\x34\x34\x35\x35\x36\x36\x37\x37\x38\x38\x39\x39\x61\x61\x62\x62\x63\x63\x64\x64\x65\x65\x66\x66\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x2e\x2e\x48\x2e"
      "\x2e\x2d\x48\x2e\x2e\x2e\x2e\x2e\x23\x23\x54\x23"
      "\x23\x2e\x2e\x48\x2e\x2e\x23\x23\x2e\x2e\x2e\x23\x2e\x7c\x65\x76\x65\x6c\x2e\x2e\x2e\x23\x2e\x2e\x2e\x2e\x2e\x2e"
      "\x48\x0a\x48\x24\x3d\x47\x3d\x2e\x23\x2e\x24\x2e"
      "\x23\x2e\x2e\x3d\x3d\x3d\x3d\x3d\x3d\x3d\x3d\x3d\x3d\x3d\x3d\x3d\x3d\x3d\x3d\x0a",
      340);
  // The input is built with an explicit length of 340, so every byte is kept as found, including
  // any that would end a C string.
  const TTextParseResult parsed = ParseTextLevels(found);
  EXPECT_FALSE(parsed.Ok);
  EXPECT_EQ(parsed.Error.rfind("line 2: level status must be a whole number from 0 to 4294967295", 0), 0u)
      << parsed.Error;
  // The three statuses run far past 64 bits, past 32 bits, and exactly one past the limit
  // (4294967296 is 2^32).
  for (const char* status : {"12345678901234567890123456789", "99999999999", "4294967296"}) {
    const TTextParseResult p = ParseTextLevels(std::string("level ") + status + "\n");
    EXPECT_FALSE(p.Ok) << status;
    EXPECT_NE(p.Error.find("level status must be a whole number"), std::string::npos) << status;
  }
  // 4294967295 is 2^32 − 1, the largest status the error message allows, so it must be accepted.
  const TTextParseResult largest = ParseTextLevels("level 4294967295\n" + std::string(29, '.') + "\n");
  EXPECT_FALSE(largest.Ok);  // a row of 29: the status itself was taken
  EXPECT_NE(largest.Error.find("row 1 has 29 tiles"), std::string::npos) << largest.Error;
}

}  // namespace
