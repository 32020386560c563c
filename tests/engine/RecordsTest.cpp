// Player records without a window: the high-score table (order, the 400-byte
// file, dates) and saved games (the 60-byte records, sorting, resuming).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "Fixture.h"
#include "support/TempFolder.h"
#include "engine/Errors.h"
#include "engine/Global.h"
#include "engine/HighScores.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/SavedGames.h"

namespace fs = std::filesystem;

namespace {

// A program folder of its own per test: "High Scores/", "Level Maps/".
class RecordsTest : public ::testing::Test {
 protected:
  // SetUp gives each test its own program folder. It creates both subfolders before DataFolders
  // points at them. The set name Cavewright picks the table file that TableFile() names.
  // HighScores is a global, so it is emptied here; otherwise one test's entries would still be
  // there in the next.
  void SetUp() override {
    fs::create_directories(dir_ / "High Scores");
    fs::create_directories(dir_ / "Level Maps");
    DataFolders.Options = dir_.string() + "/";
    DataFolders.LevelMaps = (dir_ / "Level Maps").string() + "/";
    ResetGame(host_);
    Game.MapSetName = "Cavewright";
    HighScores = THighScoreTable{};
  }
  // ResetGame was handed host_, and host_ is destroyed with the fixture, so the host is cleared
  // here.
  void TearDown() override { SetHost(nullptr); }
  fs::path TableFile() const { return dir_ / "High Scores" / "Cavewright.ten"; }
  fs::path SavedFile() const { return dir_ / "SavedGames.gam"; }

  // A table file whose entries have these (level, score) pairs, best first.
  void WriteTable(const std::vector<std::pair<int, int>>& entries) {
    // Entries are named P1, P2 and so on in the order given, so a test can tell which old entry
    // moved to which place. Slots past the vector stay zero, and a zero level is what the tests
    // read as empty.
    THighScoreTable t{};
    for (size_t i = 0; i < entries.size(); ++i) {
      t[i].SetName(std::string("P").append(std::to_string(i + 1)));
      t[i].Level = entries[i].first;
      t[i].Score = entries[i].second;
      t[i].Date = 37584.5;
    }
    const auto bytes = EncodeHighScores(t);
    WriteBytes(TableFile(), std::string(bytes.begin(), bytes.end()));
  }

  void MakeSet(const std::string& name, int levels) {
    // A set file is just `levels` zero-filled records one after another. The resume test shows
    // that Game.LevelCount comes out equal to `levels`.
    std::string bytes(static_cast<size_t>(levels) * kLevelRecordSize, '\0');
    WriteBytes(dir_ / "Level Maps" / (name + ".lms"), bytes);
  }

  // Members are built in the order they are declared. dir_ binds to folder_.Path(), so it must be
  // declared after folder_, or it would refer to a folder that does not exist yet.
  TDataFolderScope folders_;
  TTempFolder folder_{"cw-records"};
  const fs::path& dir_ = folder_.Path();
  TRecordingHost host_;
};

// ---- the table's order -----------------------------------------------------------

struct TEntryCase {
  const char* What;
  std::vector<std::pair<int, int>> Table;  // (level, score), best first
  int Level, Score;
  // Place is 1-based, as EnterHighScore returns it; 0 means the game was not entered.
  int Place;  // 0: not entered
};

class HighScoreOrder : public RecordsTest, public ::testing::WithParamInterface<TEntryCase> {};

TEST_P(HighScoreOrder, EntersTheGameAtItsPlace) {
  const TEntryCase& c = GetParam();
  WriteTable(c.Table);
  // The file is taken before the game is entered, to prove that a rejected game does not rewrite
  // it.
  const std::string before = ReadBytes(TableFile());
  Game.Level = c.Level;
  Game.Score = c.Score;
  EXPECT_EQ(EnterHighScore(), c.Place) << c.What;
  if (c.Place == 0) {
    EXPECT_EQ(ReadBytes(TableFile()), before) << "a game that beats no entry leaves the file untouched";
    return;
  }
  LoadHighScores();
  const THighScoreEntry& e = HighScores[static_cast<size_t>(c.Place - 1)];
  // A new entry is stored as "Unknown" until it is named.
  EXPECT_EQ(e.Name(), "Unknown");
  EXPECT_EQ(e.Level, c.Level);
  EXPECT_EQ(e.Score, c.Score);
  // The entries below moved down by one; the tenth of a full table is gone.
  for (size_t k = static_cast<size_t>(c.Place); k < 10; ++k) {
    const size_t old = k - 1;
    if (old < c.Table.size()) {
      EXPECT_EQ(HighScores[k].Name(), std::string("P").append(std::to_string(old + 1)))
          << c.What << ", place " << k + 1;
      EXPECT_EQ(HighScores[k].Level, c.Table[old].first);
    } else {
      EXPECT_EQ(HighScores[k].Level, 0);
    }
  }
}

// A full table: ten entries, all at level 5, with scores 1000 down to 100.
const std::vector<std::pair<int, int>> kFullAtFive = {{5, 1000}, {5, 900}, {5, 800}, {5, 700}, {5, 600},
                                                      {5, 500},  {5, 400}, {5, 300}, {5, 200}, {5, 100}};

// The level is compared first and the score only on equal levels. A tie goes below the entry it
// ties with. For (5,650), 600 at index 4 is the first entry it beats, so it takes place 5. For
// (5,800), it ties the third entry and lands 4th. For (5,100), it only ties the tenth and is not
// entered. For (4,999999), the lower level loses whatever the score.
INSTANTIATE_TEST_SUITE_P(
    Cases, HighScoreOrder,
    ::testing::Values(TEntryCase{"first game on an empty table", {}, 1, 0, 1},
                      TEntryCase{"between the fourth and fifth of a full table", kFullAtFive, 5, 650, 5},
                      TEntryCase{"a higher level beats any score", kFullAtFive, 6, 0, 1},
                      TEntryCase{
                          "equal in level and score goes below", {{5, 1000}, {5, 900}, {5, 800}, {5, 700}}, 5, 800, 4},
                      TEntryCase{"level beats score", {{3, 9000}, {2, 9000}}, 3, 100, 2},
                      TEntryCase{"no better than the tenth", kFullAtFive, 5, 100, 0},
                      TEntryCase{"a lower level with a huge score", kFullAtFive, 4, 999999, 0}));

// The pending points are added before placing, 1000 + 250 = 1250, and then cleared so they cannot
// count twice.
TEST_F(RecordsTest, PendingPointsCountInTheEnteredScore) {
  Game.Level = 2;
  Game.Score = 1000;
  Game.PendingScore = 250;
  ASSERT_EQ(EnterHighScore(), 1);
  EXPECT_EQ(HighScores[0].Score, 1250);
  EXPECT_EQ(Game.PendingScore, 0);
}

// ---- the file ------------------------------------------------------------------------

TEST_F(RecordsTest, FileIsFourHundredBytesFieldByField) {
  // Each entry is 40 bytes and there are ten of them. Byte 0 is the name length, 7 for "Unknown".
  // The score sits at offset 24 and the level at 28, both little-endian. 0x01020304 makes the byte
  // order visible as 04 03 02 01. Byte 68 is the low byte of entry 2's level.
  Game.Level = 7;
  Game.Score = 0x01020304;
  ASSERT_EQ(EnterHighScore(), 1);
  const std::string bytes = ReadBytes(TableFile());
  ASSERT_EQ(bytes.size(), 400u);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes.substr(1, 7), "Unknown");
  EXPECT_EQ(bytes.substr(24, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(bytes.substr(28, 4), std::string("\x07\0\0\0", 4));
  EXPECT_EQ(bytes[40 + 28], 0) << "entry 2 stays empty";
}

TEST_F(RecordsTest, ShortFileIsReplacedByAnEmptyTable) {
  // At 399 bytes the file is one byte short of a table. It is read as an empty table and written
  // back at the full 400 bytes.
  WriteBytes(TableFile(), std::string(399, '\x05'));
  LoadHighScores();
  for (const THighScoreEntry& e : HighScores) EXPECT_EQ(e.Level, 0);
  const std::string bytes = ReadBytes(TableFile());
  ASSERT_EQ(bytes.size(), 400u);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(bytes[static_cast<size_t>(k * 40 + 28)], 0);
}

// A 500-byte file gives up its first 400 bytes. Only an explicit save cuts it back to 400.
TEST_F(RecordsTest, LongFileIsReadAndCutToFourHundredOnTheNextWrite) {
  WriteTable({{3, 300}});
  std::string bytes = ReadBytes(TableFile()) + std::string(100, 'x');
  WriteBytes(TableFile(), bytes);
  LoadHighScores();
  EXPECT_EQ(HighScores[0].Level, 3);
  EXPECT_EQ(ReadBytes(TableFile()).size(), 500u) << "reading does not rewrite a readable file";
  SaveHighScores();
  EXPECT_EQ(ReadBytes(TableFile()).size(), 400u);
}

TEST_F(RecordsTest, NamesOfTwentyAreKeptAndLongerLengthBytesReadAsTwenty) {
  THighScoreTable t{};
  // A 26-letter name is stored as 20 letters.
  t[0].SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // cut to 20 on storing
  t[0].Level = 1;
  auto bytes = EncodeHighScores(t);
  EXPECT_EQ(bytes[0], 20);
  EXPECT_EQ(DecodeHighScores(bytes.data())[0].Name(), "ABCDEFGHIJKLMNOPQRST");
  // The length bytes are clamped to 20 on reading, so a name never spills into the score at offset
  // 24. Entry 2 never had a name set, so it reads as 20 zero bytes.
  bytes[0] = 200;  // a length byte that would run into the next fields
  bytes[40] = 255;
  const THighScoreTable read = DecodeHighScores(bytes.data());
  EXPECT_EQ(read[0].Name(), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(read[1].Name().size(), 20u);
}

TEST_F(RecordsTest, ResetEmptiesEveryEntryAndKeepsFourHundredBytes) {
  WriteTable(kFullAtFive);
  LoadHighScores();
  ClearHighScores();
  const std::string bytes = ReadBytes(TableFile());
  ASSERT_EQ(bytes.size(), 400u);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(bytes[static_cast<size_t>(k * 40)], 0);
    // The 16 bytes from offset 24 hold the score and the level among them, and all of them must be
    // zero.
    EXPECT_EQ(bytes.substr(static_cast<size_t>(k * 40 + 24), 16), std::string(16, '\0'));
  }
}

TEST_F(RecordsTest, MissingFolderIsReportedNamingTheFile) {
  // With the folder gone, the write inside EnterHighScore fails. The error must name the table
  // file.
  fs::remove_all(dir_ / "High Scores");
  Game.Level = 1;
  try {
    EnterHighScore();
    FAIL() << "a table that cannot be stored must say so";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("Cavewright.ten"), std::string::npos) << e.what();
  }
}

TEST_F(RecordsTest, UnsafeSetNameNeverBecomesAPath) {
  // A set name that climbs out of the folder gets no file name at all. Loading then throws instead
  // of touching x.ten beside the program folder.
  Game.MapSetName = "../../etc/x";
  EXPECT_EQ(HighScoreFileName(), "");
  EXPECT_THROW(LoadHighScores(), EInOutError);
  EXPECT_FALSE(fs::exists(dir_ / "x.ten"));
}

// ---- dates -----------------------------------------------------------------------------

TEST(HighScoreDates, KnownDatesEncodeAndDecode) {
  // The scale counts days from 1899-12-30, with the time of day as a fraction. 13:30 is 13.5/24 =
  // 0.5625, and 6:00 adds 0.25 to day 61. Years 1 through 9999 round-trip. y*10000+m*100+d packs
  // the date into one number, so 2002-11-24 becomes 20021124.
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(EncodeDateTime(2002, 11, 24, 13, 30, 0), 37584.5625);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 3, 1, 6, 0, 0), 61.25);
  int y = 0, m = 0, d = 0;
  ASSERT_TRUE(DecodeDate(37584.5625, y, m, d));
  EXPECT_EQ(y * 10000 + m * 100 + d, 20021124);
  ASSERT_TRUE(DecodeDate(EncodeDateTime(9999, 12, 31, 23, 59, 59), y, m, d));
  EXPECT_EQ(y, 9999);
  ASSERT_TRUE(DecodeDate(EncodeDateTime(1, 1, 1, 0, 0, 0), y, m, d));
  EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
}

TEST(HighScoreDates, DatesThatAreNoDateShowEmpty) {
  // The C locale keeps the month abbreviations in English. The day has no leading zero, as in
  // 5-Jan-2026. NaN, the infinities, ±1e300, year 10000 and year 0 all format as "".
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(FormatHighScoreDate(37584.5625), "24-Nov-2002");
  EXPECT_EQ(FormatHighScoreDate(EncodeDateTime(2026, 1, 5, 0, 0, 0)), "5-Jan-2026");
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 1e300, -1e300, EncodeDateTime(10000, 1, 1, 0, 0, 0),
                     EncodeDateTime(0, 12, 31, 0, 0, 0)})
    EXPECT_EQ(FormatHighScoreDate(bad), "") << bad;
}

TEST(HighScoreDates, NowIsLocalTime) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  // A POSIX TZ offset is written with the sign reversed, so "UTC-14" is UTC+14. The old TZ is
  // saved first and put back afterwards.
  setenv("TZ", "UTC-14", 1);  // fourteen hours east of UTC
  tzset();
  // UTC read before and after: however long the machine takes between the
  // readings, the local time lies fourteen hours after a moment between them.
  auto utc = [] { return static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0; };
  const double before = utc();
  const double now = NowAsDateTime();
  const double after = utc();
  // TZ is restored before any check, so later tests run in the machine's own zone.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  // time() drops the fraction of a second, so each bound is given one second of slack.
  const double second = 1.0 / 86400.0;
  EXPECT_GE(now - 14.0 / 24.0, before - second);
  EXPECT_LE(now - 14.0 / 24.0, after + second);
}

// ---- saved games -------------------------------------------------------------------------

TSavedGame Saved(const std::string& name, const std::string& set = "Cavewright", int level = 3) {
  TSavedGame g;
  g.Name = name;
  g.MapSetName = set;
  g.Score = 12345;
  g.LevelOffset = 0;
  g.Level = level;
  g.Lives = 4;
  return g;
}

std::string Encoded(const TSavedGame& g) {
  std::string b(kSavedGameSize, '\0');
  EncodeSavedGame(g, reinterpret_cast<std::uint8_t*>(b.data()));
  return b;
}

// Byte 0 holds the name length and bytes 1–20 the name. Byte 21 holds the set name's length and
// 22–41 the set name. The score is at 44, with 12345 = 0x3039 stored as 39 30. The level is at 52
// and the lives at 56, all little-endian.
TEST_F(RecordsTest, SavedGameRecordIsSixtyBytesFieldByField) {
  const std::string b = Encoded(Saved("Ann", "Deep", 7));
  ASSERT_EQ(b.size(), 60u);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b.substr(1, 3), "Ann");
  EXPECT_EQ(b[21], 4);
  EXPECT_EQ(b.substr(22, 4), "Deep");
  EXPECT_EQ(b.substr(44, 4), std::string("\x39\x30\0\0", 4));
  EXPECT_EQ(b.substr(52, 4), std::string("\x07\0\0\0", 4));
  EXPECT_EQ(b.substr(56, 4), std::string("\x04\0\0\0", 4));
  // Length bytes above 20 are read as 20, never past the record's field.
  std::string bad = b;
  bad[0] = static_cast<char>(250);
  bad[21] = static_cast<char>(21);
  const TSavedGame g = DecodeSavedGame(reinterpret_cast<const std::uint8_t*>(bad.data()));
  EXPECT_EQ(g.Name.size(), 20u);
  EXPECT_EQ(g.MapSetName.size(), 20u);
  EXPECT_EQ(g.Level, 7);
}

TEST_F(RecordsTest, FileOfTwoAndAHalfRecordsListsTwoSortedAndSaysItIsDamaged) {
  // The file is 150 bytes: two whole records and half of a third. The half record is dropped, and
  // false reports the file as damaged.
  WriteBytes(SavedFile(), Encoded(Saved("zed")) + Encoded(Saved("Amy")) + Encoded(Saved("bob")).substr(0, 30));
  std::vector<TSavedGame> list;
  EXPECT_FALSE(LoadSavedGames(list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "Amy");
  EXPECT_EQ(list[1].Name, "zed");
  // No file: an empty list, read whole.
  fs::remove(SavedFile());
  EXPECT_TRUE(LoadSavedGames(list));
  EXPECT_TRUE(list.empty());
}

TEST_F(RecordsTest, StoredGamesKeepTheListOrderAndAnEmptyListLeavesAnEmptyFile) {
  std::vector<TSavedGame> list;
  // InsertSavedGame keeps the list sorted regardless of case. carl, Bea, adam come out as adam,
  // Bea, carl, whereas plain byte order would put Bea first.
  for (const char* n : {"carl", "Bea", "adam"}) InsertSavedGame(list, Saved(n));
  ASSERT_TRUE(StoreSavedGames(list));
  const std::string bytes = ReadBytes(SavedFile());
  // There are three 60-byte records in list order. Each name starts one byte into its record,
  // after the length byte.
  ASSERT_EQ(bytes.size(), 180u);
  EXPECT_EQ(bytes.substr(1, 4), "adam");
  EXPECT_EQ(bytes.substr(61, 3), "Bea");
  EXPECT_EQ(bytes.substr(121, 4), "carl");
  // An empty list still leaves a file, just a zero-byte one.
  ASSERT_TRUE(StoreSavedGames({}));
  EXPECT_EQ(ReadBytes(SavedFile()).size(), 0u);
}

TEST_F(RecordsTest, NamesAreComparedIgnoringCase) {
  EXPECT_TRUE(SameSavedName("Miner", "mINER"));
  // Case is ignored, but a longer name is a different name.
  EXPECT_FALSE(SameSavedName("Miner", "Miners"));
}

// StartSavedGame takes its game from the global ResumeSlot. It switches to that set and counts the
// set's levels from its file. It leaves the game in gsLoading, calls the frame hook once and plays
// the start sound.
TEST_F(RecordsTest, ResumingStartsTheSavedLevelWithScoreAndLives) {
  MakeSet("Deep", 5);
  Game.State = gsNone;
  Game.MapSetName = "Cavewright";
  ResumeSlot = Saved("Ann", "Deep", 3);
  ResumeSlot.LevelOffset = 0;
  int frames = 0;
  ASSERT_TRUE(StartSavedGame([&] { ++frames; }));
  EXPECT_EQ(Game.MapSetName, "Deep");
  EXPECT_EQ(Game.Level, 3);
  EXPECT_EQ(Game.Score, 12345);
  EXPECT_EQ(Game.Lives, 4);
  EXPECT_EQ(Game.LevelCount, 5);
  EXPECT_TRUE(Game.ScoreEligible);
  EXPECT_EQ(Game.State, gsLoading);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(host_.Sounds.back(), sndStartGame);
}

TEST_F(RecordsTest, HostileSetNameIsRefusedBeforeAnythingChanges) {
  // A file beside the program folder that a crafted name would reach.
  WriteBytes(dir_ / "evil.lms", std::string(kLevelRecordSize, '\0'));
  Game.State = gsGameOver;
  Game.Score = 77;
  // For every name, including the empty one, the only effect is the illegal-action sound. No frame
  // runs and the set, score and state stay as they were.
  for (const char* name : {"../evil", "/etc/passwd", "..", ".hidden", "a/b", ""}) {
    ResumeSlot = Saved("x", name);
    host_.Sounds.clear();
    int frames = 0;
    EXPECT_FALSE(StartSavedGame([&] { ++frames; })) << name;
    EXPECT_EQ(host_.Sounds, std::vector<int>{sndIllegalAction}) << name;
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(Game.MapSetName, "Cavewright");
    EXPECT_EQ(Game.Score, 77);
    EXPECT_EQ(Game.State, gsGameOver);
  }
}

TEST_F(RecordsTest, MissingSetReportsAndPutsTheGameBack) {
  Game.State = gsGameOver;
  Game.Score = 77;
  Game.Level = 9;
  ResumeSlot = Saved("x", "Gone");
  // With no set file, the call throws, and the set name, score, level and state are all put back
  // first.
  EXPECT_THROW(StartSavedGame({}), EInOutError);
  EXPECT_EQ(Game.MapSetName, "Cavewright");
  EXPECT_EQ(Game.Score, 77);
  EXPECT_EQ(Game.Level, 9);
  EXPECT_EQ(Game.State, gsGameOver);
}

TEST_F(RecordsTest, EmptySetGivesTheIllegalActionAndNoLevel) {
  MakeSet("Empty", 0);
  Game.State = gsNone;
  ResumeSlot = Saved("x", "Empty");
  // A set with no levels still returns true. It only gives the illegal-action sound and leaves the
  // state as it was.
  EXPECT_TRUE(StartSavedGame({}));
  EXPECT_EQ(Game.State, gsNone);
  EXPECT_EQ(host_.Sounds, std::vector<int>{sndIllegalAction});
}

}  // namespace
