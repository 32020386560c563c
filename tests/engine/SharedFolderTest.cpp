// Two copies of the game on one folder, and record files that are there but
// cannot be read. Each change is applied to the file as it stands on disk
// (here another copy's change is made by writing the file between this
// copy's read and its change), under a lock that a stale holder cannot use
// to hang the game; what cannot be merged or read is refused, never written
// over. A lock file that is no plain file of ours is refused at once; a
// record file of gigabytes is never taken into memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "support/TempFolder.h"
#include "engine/Errors.h"
#include "engine/FileLock.h"
#include "engine/Global.h"
#include "engine/HighScores.h"
#include "engine/FileRead.h"
#include "engine/LevelNames.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/SavedGames.h"
#include "engine/Script.h"
#include "engine/SetChanges.h"
#include "engine/Settings.h"
#include "engine/UserData.h"

namespace fs = std::filesystem;

namespace {

TSavedGame Saved(const std::string& name) {
  TSavedGame g;
  g.Name = name;
  g.MapSetName = "Cavewright";
  g.Level = 2;
  g.Lives = 3;
  return g;
}

std::string Encoded(const std::vector<TSavedGame>& games) {
  std::string b(games.size() * kSavedGameSize, '\0');
  for (size_t i = 0; i < games.size(); ++i)
    EncodeSavedGame(games[i], reinterpret_cast<std::uint8_t*>(b.data()) + i * kSavedGameSize);
  return b;
}

std::vector<std::string> Names(const std::vector<TSavedGame>& games) {
  std::vector<std::string> names;
  for (const TSavedGame& g : games) names.push_back(g.Name);
  return names;
}

TLevelMap Numbered(int n) {
  TLevelMap l;
  l.Reserved[0] = static_cast<std::uint8_t>(n);
  return l;
}

class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "High Scores");
    fs::create_directories(dir_ / "Level Maps");
    chmod(dir_.c_str(), 0777);
    chmod((dir_ / "High Scores").c_str(), 0777);
    DataFolders.Options = dir_.string() + "/";
    DataFolders.LevelMaps = (dir_ / "Level Maps").string() + "/";
    DataFolders.ShippedLevelMaps.clear();
    ResetGame(host_);
    Game.MapSetName = "Cavewright";
    HighScores = THighScoreTable{};
    FileLockWaitMs = 3000;
  }
  void TearDown() override {
    SetHost(nullptr);
    SetFileLockWait({});
    FileLockWaitMs = 3000;
  }
  fs::path SavedFile() const { return dir_ / "SavedGames.gam"; }
  fs::path TableFile() const { return dir_ / "High Scores" / "Cavewright.ten"; }
  fs::path SetFile(const std::string& name) const { return dir_ / "Level Maps" / (name + ".lms"); }
  fs::path NamesFile(const std::string& name) const { return dir_ / "Level Maps" / (name + ".names"); }

  TDataFolderScope folders_;
  TTempFolder folder_{"cw-shared"};
  const fs::path& dir_ = folder_.Path();
  TRecordingHost host_;
};

TEST_F(SharedFolder, SavedGamesChangeTheFileAsItStandsNow) {
  WriteBytes(SavedFile(), Encoded({Saved("Alpha"), Saved("Bravo")}));
  std::vector<TSavedGame> shown;  // this copy's Resume dialog
  ASSERT_TRUE(LoadSavedGames(shown));
  // Meanwhile the other copy saves Charlie.
  WriteBytes(SavedFile(), Encoded({Saved("Alpha"), Saved("Bravo"), Saved("Charlie")}));

  TSavedGamesChange resumed = RemoveSavedGame(shown[0]);
  ASSERT_TRUE(resumed.Ok) << resumed.Error;
  EXPECT_EQ(Names(resumed.Games), (std::vector<std::string>{"Bravo", "Charlie"}));
  std::vector<TSavedGame> onDisk;
  LoadSavedGames(onDisk);
  EXPECT_EQ(Names(onDisk), (std::vector<std::string>{"Bravo", "Charlie"}));

  // The other copy resumed Bravo too: it is gone, and nothing is written.
  WriteBytes(SavedFile(), Encoded({Saved("Charlie")}));
  TSavedGamesChange again = RemoveSavedGame(shown[1]);
  EXPECT_FALSE(again.Ok);
  EXPECT_TRUE(again.Gone);
  EXPECT_EQ(Names(again.Games), std::vector<std::string>{"Charlie"});
  EXPECT_EQ(ReadBytes(SavedFile()), Encoded({Saved("Charlie")}));

  // A name the other copy took since the Save dialog listed the games.
  TSavedGamesChange taken = AddSavedGame(Saved("CHARLIE"));
  EXPECT_FALSE(taken.Ok);
  EXPECT_TRUE(taken.Taken);
  EXPECT_EQ(ReadBytes(SavedFile()), Encoded({Saved("Charlie")}));
  ASSERT_TRUE(AddSavedGame(Saved("Delta")).Ok);
  EXPECT_EQ(ReadBytes(SavedFile()), Encoded({Saved("Charlie"), Saved("Delta")}));
}

TEST_F(SharedFolder, AHighScoreIsNamedInTheTableAsItStandsNow) {
  Game.Level = 3;
  Game.Score = 500;
  ASSERT_EQ(EnterHighScore(), 1);  // this copy's name dialog opens
  // Meanwhile the other copy enters BBB above it, on the file.
  THighScoreTable other = DecodeHighScores(reinterpret_cast<const std::uint8_t*>(ReadBytes(TableFile()).data()));
  ASSERT_EQ(PlaceHighScore(other, 4, 100, 40000.0), 1);
  other[0].SetName("BBB");
  const auto bytes = EncodeHighScores(other);
  WriteBytes(TableFile(), std::string(bytes.begin(), bytes.end()));

  EXPECT_TRUE(NameHighScore("AAA"));
  LoadHighScores();
  EXPECT_EQ(HighScores[0].Name(), "BBB");
  EXPECT_EQ(HighScores[1].Name(), "AAA");
  EXPECT_EQ(HighScores[1].Score, 500);
  EXPECT_EQ(HighScores[2].Level, 0);
}

TEST_F(SharedFolder, AnOptionChangeKeepsTheOtherCopysChanges) {
  ReadOptions();  // the first start writes the defaults
  ASSERT_EQ(Game.Options.SoundOn, 1);
  // The other copy switches sound effects off and rebinds Dig Left.
  TOptions other = Game.Options;
  other.SoundOn = 0;
  other.KeyBindings[5] = {0, 81};
  const auto theirs = EncodeOptions(other);
  WriteBytes(dir_ / "Cavewright.opt", std::string(theirs.begin(), theirs.end()));

  Game.Options.KeyBindings[1] = {0, 65};  // this copy binds Move Left to A
  WriteOptions();
  TOptions stored;
  const std::string bytes = ReadBytes(dir_ / "Cavewright.opt");
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kOptionsSize));
  ASSERT_TRUE(DecodeOptions(reinterpret_cast<const std::uint8_t*>(bytes.data()), stored));
  EXPECT_EQ(stored.SoundOn, 0);
  EXPECT_EQ(stored.KeyBindings[5], (TKeyBinding{0, 81}));
  EXPECT_EQ(stored.KeyBindings[1], (TKeyBinding{0, 65}));
  // This copy's next change writes only itself again.
  Game.Options.Speed = 5;
  WriteOptions();
  const std::string after = ReadBytes(dir_ / "Cavewright.opt");
  ASSERT_TRUE(DecodeOptions(reinterpret_cast<const std::uint8_t*>(after.data()), stored));
  EXPECT_EQ(stored.SoundOn, 0);
  EXPECT_EQ(stored.Speed, 5);
}

TEST_F(SharedFolder, SetsTakeNewLevelsAtTheirEndAndRefuseAnOrderReadBefore) {
  WriteBytes(SetFile("Mine"), SetBytes({Numbered(1), Numbered(2), Numbered(3)}));
  // The organizer reads the set; the other copy's designer then saves level 4.
  const std::vector<TLevelMap> read = {Numbered(1), Numbered(2), Numbered(3)};
  const std::uint64_t stamp = LevelSetStamp(read);
  EXPECT_EQ(AppendLevel("Mine", Numbered(4)), 4);
  // This copy's designer counted three levels too: its new level is the fifth.
  EXPECT_EQ(AppendLevel("Mine", Numbered(5)), 5);
  const std::string five = SetBytes({Numbered(1), Numbered(2), Numbered(3), Numbered(4), Numbered(5)});
  EXPECT_EQ(ReadBytes(SetFile("Mine")), five);

  std::string error;
  EXPECT_FALSE(RewriteSet("Mine", {Numbered(3), Numbered(1)}, &error, &stamp));
  EXPECT_NE(error.find(SetFile("Mine").string() + " has been changed by another copy"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(SetFile("Mine")), five);
  // Onto the set as it is now, the new order is written.
  const std::vector<TLevelMap> now = {Numbered(1), Numbered(2), Numbered(3), Numbered(4), Numbered(5)};
  const std::uint64_t current = LevelSetStamp(now);
  ASSERT_TRUE(RewriteSet("Mine", {Numbered(5), Numbered(1)}, &error, &current)) << error;
  EXPECT_EQ(ReadBytes(SetFile("Mine")), SetBytes({Numbered(5), Numbered(1)}));
  EXPECT_TRUE(host_.Messages.empty());
}

// The names file and its set are one record. Lines the game cannot show (a
// name of 41 letters, a control character) are kept as stored by every
// change that does not mean to change them.
const std::string kUnshown1 = std::string(41, 'W') + "\tHint two";
const std::string kUnshown2 = "Th\x01ree\tHint three\r";

TEST_F(SharedFolder, TheDesignerSavesALevelOnlyWhereTheSetStillHoldsIt) {
  const std::string three = SetBytes({Numbered(1), Numbered(2), Numbered(3)});
  WriteBytes(SetFile("Mine"), three);
  WriteBytes(NamesFile("Mine"), "One\nTwo\nThree\n");
  TLoadedLevel loaded;  // this copy's designer has level 2
  ASSERT_TRUE(ReadLevelToEdit("Mine", 2, loaded));
  EXPECT_EQ(loaded.NameLine, "Two");
  TLevelMap edited = Numbered(2);
  edited.Tiles[5][5] = tlFloor;  // a brick added

  // The other copy's organizer moves level 3 to the front: level 2 is now L1.
  const std::string moved = SetBytes({Numbered(3), Numbered(1), Numbered(2)});
  WriteBytes(SetFile("Mine"), moved);
  WriteBytes(NamesFile("Mine"), "Three\nOne\nTwo\n");
  const std::string name = "Two renamed";
  TLoadedLevel stale = loaded;
  TStoreResult r = StoreLevel("Mine", stale, &edited, &name);
  EXPECT_TRUE(r.Gone);
  EXPECT_EQ(r.Level, 0);
  EXPECT_NE(r.Error.find(SetFile("Mine").string()), std::string::npos) << r.Error;
  EXPECT_EQ(ReadBytes(SetFile("Mine")), moved) << "nothing written";
  EXPECT_EQ(ReadBytes(NamesFile("Mine")), "Three\nOne\nTwo\n");

  // Only its name line changed (another copy renamed it): refused as well.
  WriteBytes(SetFile("Mine"), three);
  WriteBytes(NamesFile("Mine"), "One\nBee\nThree\n");
  stale = loaded;
  EXPECT_TRUE(StoreLevel("Mine", stale, &edited, nullptr).Gone);
  EXPECT_EQ(ReadBytes(SetFile("Mine")), three);

  // A completion counted meanwhile leaves it the same level: it is saved,
  // as NOT TESTED, with its new name, and the other lines stay as stored.
  TLevelMap solved = Numbered(2);
  solved.Status = 2;
  WriteBytes(SetFile("Mine"), SetBytes({Numbered(1), solved, Numbered(3)}));
  WriteBytes(NamesFile("Mine"), "One\n" + std::string("Two\n") + kUnshown2 + "\n");
  r = StoreLevel("Mine", loaded, &edited, &name);
  ASSERT_FALSE(r.Gone) << r.Error;
  EXPECT_EQ(r.Level, 2);
  EXPECT_EQ(ReadBytes(SetFile("Mine")), SetBytes({Numbered(1), edited, Numbered(3)}));
  EXPECT_EQ(ReadBytes(NamesFile("Mine")), "One\nTwo renamed\n" + kUnshown2 + "\n");
  // What was stored is what the next save is checked against.
  const std::string again = "Two again";
  EXPECT_EQ(StoreLevel("Mine", loaded, nullptr, &again).Level, 2);
  EXPECT_EQ(ReadBytes(NamesFile("Mine")), "One\nTwo again\n" + kUnshown2 + "\n");
  EXPECT_TRUE(host_.Messages.empty());
}

TEST_F(SharedFolder, ANameIsWrittenIntoTheNamesFileAsItStandsNow) {
  WriteBytes(SetFile("Mine"), SetBytes({Numbered(1), Numbered(2), Numbered(3)}));
  WriteBytes(NamesFile("Mine"), "One\n" + kUnshown1 + "\n" + kUnshown2 + "\n");
  TLoadedLevel a;  // this copy's designer, opened first, has level 1
  ASSERT_TRUE(ReadLevelToEdit("Mine", 1, a));

  // The other copy's designer adds level 4 "Bee": after the set's last
  // level, its name at that number.
  TLoadedLevel b;
  const std::string bee = "Bee";
  const TLevelMap four = Numbered(4);
  EXPECT_EQ(StoreLevel("Mine", b, &four, &bee).Level, 4);
  EXPECT_EQ(b.Number, 4);
  // This copy renames its level: only that line changes.
  const std::string first = "First";
  EXPECT_EQ(StoreLevel("Mine", a, nullptr, &first).Level, 1);
  EXPECT_EQ(ReadBytes(NamesFile("Mine")), "First\n" + kUnshown1 + "\n" + kUnshown2 + "\nBee\n");
  EXPECT_EQ(ReadBytes(SetFile("Mine")), SetBytes({Numbered(1), Numbered(2), Numbered(3), Numbered(4)}));
  // A name given to a line whose hint the game cannot show keeps that hint
  // as stored.
  TLoadedLevel two;
  ASSERT_TRUE(ReadLevelToEdit("Mine", 2, two));
  const std::string second = "Second";
  EXPECT_EQ(StoreLevel("Mine", two, nullptr, &second).Level, 2);
  EXPECT_EQ(SplitNameLines(ReadBytes(NamesFile("Mine")))[1], "Second\tHint two");
  EXPECT_TRUE(host_.Messages.empty());

  // A names file that cannot be read is never written over: nothing is
  // stored, not even the level, and the message names the file.
  const std::string set = ReadBytes(SetFile("Mine"));
  fs::remove(NamesFile("Mine"));
  fs::create_directory(NamesFile("Mine"));
  TLoadedLevel c;
  const TLevelMap five = Numbered(5);
  EXPECT_EQ(StoreLevel("Mine", c, &five, &bee).Level, 0);
  EXPECT_EQ(ReadBytes(SetFile("Mine")), set);
  ASSERT_EQ(host_.Messages.size(), 1u);
  EXPECT_NE(host_.Messages[0].find(NamesFile("Mine").string()), std::string::npos) << host_.Messages[0];
}

TEST_F(SharedFolder, TheOrganizersDoneChecksTheNamesWithTheSetAndWritesBothOrNeither) {
  const std::string set = SetBytes({Numbered(1), Numbered(2), Numbered(3)});
  const std::string names = "One\n" + kUnshown1 + "\n" + kUnshown2 + "\n";
  WriteBytes(SetFile("Mine"), set);
  WriteBytes(NamesFile("Mine"), names);
  const TSetSnapshot read = {LevelSetStamp({Numbered(1), Numbered(2), Numbered(3)}), names};
  // Level 3 moved to the front, its line (one the game cannot show) with it.
  const std::vector<TLevelMap> order = {Numbered(3), Numbered(1), Numbered(2)};
  const std::vector<std::string> lines = {kUnshown2, "One", kUnshown1};

  // The other copy renames level 1 meanwhile: the levels are as read, but
  // Done is refused and writes nothing.
  WriteBytes(NamesFile("Mine"), "Uno\n" + kUnshown1 + "\n" + kUnshown2 + "\n");
  std::string error;
  EXPECT_FALSE(RewriteSetAndNames("Mine", order, &lines, read, &error));
  EXPECT_NE(error.find(NamesFile("Mine").string() + " has been changed by another copy"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(SetFile("Mine")), set);
  // A reset alone (no names to write) is checked against the names too.
  EXPECT_FALSE(RewriteSetAndNames("Mine", {Numbered(1)}, nullptr, read, &error));
  EXPECT_EQ(ReadBytes(SetFile("Mine")), set);

  // As read: the set and its names go in the new order, bytes as stored.
  WriteBytes(NamesFile("Mine"), names);
  ASSERT_TRUE(RewriteSetAndNames("Mine", order, &lines, read, &error)) << error;
  EXPECT_EQ(ReadBytes(SetFile("Mine")), SetBytes(order));
  EXPECT_EQ(ReadBytes(NamesFile("Mine")), kUnshown2 + "\nOne\n" + kUnshown1 + "\n");

  // Names that cannot be written: the set is put back as it was, so no
  // level carries another's name.
  const TSetSnapshot now = {LevelSetStamp(order), ReadBytes(NamesFile("Mine"))};
  chmod(NamesFile("Mine").c_str(), 0444);
  const std::vector<std::string> back = {"One", kUnshown1, kUnshown2};
  EXPECT_FALSE(RewriteSetAndNames("Mine", {Numbered(1), Numbered(2), Numbered(3)}, &back, now, &error));
  EXPECT_NE(error.find(NamesFile("Mine").string()), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(SetFile("Mine")), SetBytes(order));
  EXPECT_EQ(ReadBytes(NamesFile("Mine")), now.Names);
}

TEST_F(SharedFolder, ALockHeldTooLongGivesUpWithAMessageAndWritesNothing) {
  FileLockWaitMs = 100;
  WriteBytes(SavedFile(), Encoded({Saved("Alpha")}));
  WriteBytes(SetFile("Mine"), SetBytes({Numbered(1)}));
  Game.Level = 2;
  const struct {
    const char* What;
    fs::path File;
    std::function<void()> Change;
  } cases[] = {
      {"saving a game", SavedFile(),
       [] { EXPECT_NE(AddSavedGame(Saved("Bravo")).Error.find("another copy"), std::string::npos); }},
      {"resuming a game", SavedFile(), [] { EXPECT_FALSE(RemoveSavedGame(Saved("Alpha")).Ok); }},
      {"entering a high score", TableFile(), [] { EXPECT_THROW(EnterHighScore(), EInOutError); }},
      {"writing a level", SetFile("Mine"), [] { EXPECT_FALSE(WriteLevel("Mine", 1, Numbered(7))); }},
      {"naming a level", SetFile("Mine"),
       [this] {
         TLoadedLevel loaded;
         ASSERT_TRUE(ReadLevelToEdit("Mine", 1, loaded));
         const std::string name = "Named";
         EXPECT_EQ(StoreLevel("Mine", loaded, nullptr, &name).Level, 0);
         EXPECT_FALSE(fs::exists(NamesFile("Mine")));
       }},
      {"writing an option", dir_ / "Cavewright.opt", [] { EXPECT_THROW(WriteOptions(), EInOutError); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const bool existed = fs::exists(c.File);
    const std::string before = existed ? ReadBytes(c.File) : std::string();
    TFileLock stale(c.File.string());  // a holder that does not let go
    ASSERT_TRUE(stale);
    c.Change();
    EXPECT_EQ(fs::exists(c.File), existed);
    if (existed) {
      EXPECT_EQ(ReadBytes(c.File), before);
    }
  }
  ASSERT_EQ(host_.Messages.size(), 2u);  // the level's and the name's, through the host
  for (const std::string& m : host_.Messages) EXPECT_NE(m.find(SetFile("Mine").string()), std::string::npos) << m;
}

TEST_F(SharedFolder, RecordFilesThatCannotBeReadAreReportedAndNeverWrittenOver) {
  const std::string games = Encoded({Saved("Alpha"), Saved("Bravo")});
  WriteBytes(SavedFile(), games);
  THighScoreTable t{};
  PlaceHighScore(t, 9, 9999, 40000.0);
  const auto table = EncodeHighScores(t);
  WriteBytes(TableFile(), std::string(table.begin(), table.end()));
  chmod(SavedFile().c_str(), 0200);
  chmod(TableFile().c_str(), 0200);
  EXPECT_TRUE(AsPlayer([&] {
    bool ok = true;
    std::vector<TSavedGame> list;
    std::string error;
    ok &= !LoadSavedGames(list, &error) && list.empty();
    ok &= error == "Cannot read " + SavedFile().string() + ": " + std::strerror(EACCES);
    const TSavedGamesChange added = AddSavedGame(Saved("Charlie"));
    ok &= !added.Ok && added.Error == error;
    try {
      LoadHighScores();
      ok = false;
    } catch (const EInOutError& e) {
      ok &= std::string(e.what()).find(TableFile().string() + ": " + std::strerror(EACCES)) != std::string::npos;
    }
    Game.Level = 20;
    try {
      EnterHighScore();
      ok = false;
    } catch (const EInOutError&) {
    }
    if (!ok) std::fprintf(stderr, "saved games: \"%s\"\n", error.c_str());
    return ok;
  }));
  chmod(SavedFile().c_str(), 0600);
  chmod(TableFile().c_str(), 0600);
  EXPECT_EQ(ReadBytes(SavedFile()), games);
  EXPECT_EQ(ReadBytes(TableFile()), std::string(table.begin(), table.end()));
}

TEST_F(SharedFolder, AnInstalledGameKeepsThePlayersFilesInThePlayersFolderEvenWhenItCouldWriteItsOwn) {
  const fs::path program = dir_ / "program";
  fs::create_directories(program / "Level Maps");
  setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
  const std::string own = program.string() + "/";
  EXPECT_EQ(SetUpDataFolders(own, true), "");
  EXPECT_EQ(DataFolders.Options, (dir_ / "xdg" / "cavewright").string() + "/");
  EXPECT_EQ(DataFolders.ShippedLevelMaps, own + "Level Maps/");
  // A portable program folder that can be written keeps everything.
  EXPECT_EQ(SetUpDataFolders(own, false), "");
  EXPECT_EQ(DataFolders.Options, own);
  EXPECT_EQ(DataFolders.ShippedLevelMaps, "");
  unsetenv("XDG_DATA_HOME");
}

// A lock file in the way that is no plain file to lock (a named pipe hung
// the game for ever in its open; a folder, a link or another user's
// unreadable file let the change go ahead unlocked): every change refuses at
// once, with a message naming the lock file, and writes nothing.
TEST_F(SharedFolder, ALockFileThatIsNoPlainFileOfOursRefusesTheChangeAtOnce) {
  WriteBytes(SavedFile(), Encoded({Saved("Alpha")}));
  WriteBytes(SetFile("Mine"), SetBytes({Numbered(1)}));
  WriteBytes(dir_ / "elsewhere", "");
  Game.Level = 2;
  int waits = 0;
  SetFileLockWait([&](int ms) {
    ++waits;
    return ms;
  });
  const struct {
    const char* Kind;
    std::function<void(const fs::path&)> Make;
    const char* Reason;
  } kinds[] = {
      {"named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "it is not a plain file"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder"},
      {"link", [this](const fs::path& p) { fs::create_symlink(dir_ / "elsewhere", p); }, "it is a link"},
  };
  const struct {
    const char* What;
    fs::path File;
    std::function<std::string()> Change;  // the message the player gets
  } changes[] = {
      {"saving a game", SavedFile(), [] { return AddSavedGame(Saved("Bravo")).Error; }},
      {"writing an option", dir_ / "Cavewright.opt",
       [] {
         try {
           WriteOptions();
         } catch (const EInOutError& e) {
           return std::string(e.what());
         }
         return std::string();
       }},
      {"entering a high score", TableFile(),
       [] {
         try {
           EnterHighScore();
         } catch (const EInOutError& e) {
           return std::string(e.what());
         }
         return std::string();
       }},
      {"writing a level", SetFile("Mine"),
       [this] {
         host_.Messages.clear();
         EXPECT_FALSE(WriteLevel("Mine", 1, Numbered(7)));
         return host_.Messages.empty() ? std::string() : host_.Messages[0];
       }},
  };
  for (const auto& kind : kinds) {
    for (const auto& c : changes) {
      SCOPED_TRACE(std::string(c.What) + " with a " + kind.Kind + " as lock file");
      const fs::path lock = TFileLock::LockFileFor(c.File.string());
      kind.Make(lock);
      const bool existed = fs::exists(c.File);
      const std::string before = existed ? ReadBytes(c.File) : std::string();
      const std::string message = c.Change();
      EXPECT_NE(message.find(lock.string()), std::string::npos) << message;
      EXPECT_NE(message.find(kind.Reason), std::string::npos) << message;
      EXPECT_EQ(fs::exists(c.File), existed);
      if (existed) {
        EXPECT_EQ(ReadBytes(c.File), before);
      }
      fs::remove(lock);
    }
  }
  EXPECT_EQ(waits, 0);

  // Another user's lock file that this player cannot open; a folder where no
  // lock file can be made, whose set file a record would be written into in
  // place.
  const fs::path lock = TFileLock::LockFileFor(SavedFile().string());
  WriteBytes(lock, "");
  chmod(lock.c_str(), 0);
  chmod(SavedFile().c_str(), 0666);
  chmod(SetFile("Mine").c_str(), 0666);
  chmod((dir_ / "Level Maps").c_str(), 0555);
  EXPECT_TRUE(AsPlayer([&] {
    const TSavedGamesChange added = AddSavedGame(Saved("Bravo"));
    host_.Messages.clear();
    const bool written = WriteLevel("Mine", 1, Numbered(7));
    const std::string level = host_.Messages.empty() ? std::string() : host_.Messages[0];
    const std::string setLock = TFileLock::LockFileFor(SetFile("Mine").string());
    if (added.Ok ||
        added.Error.find(lock.string() + " cannot be used (" + std::strerror(EACCES)) == std::string::npos || written ||
        level.find(setLock + " cannot be made (" + std::strerror(EACCES)) == std::string::npos) {
      std::fprintf(stderr, "saving: \"%s\"\nwriting a level: \"%s\"\n", added.Error.c_str(), level.c_str());
      return false;
    }
    return true;
  }));
  chmod((dir_ / "Level Maps").c_str(), 0777);
  EXPECT_EQ(ReadBytes(SavedFile()), Encoded({Saved("Alpha")}));
  EXPECT_EQ(ReadBytes(SetFile("Mine")), SetBytes({Numbered(1)}));
}

// The wait for a held lock passes on the time its hook reports (the window's
// loop in the game, simulated time here): it gives up after FileLockWaitMs
// of it, and takes a lock the other copy lets go meanwhile.
TEST_F(SharedFolder, TheLockWaitRunsOnItsHooksTimeAndTakesALockLetGoMeanwhile) {
  auto other = std::make_unique<TFileLock>(SavedFile().string());
  ASSERT_TRUE(other->Held());
  int simulated = 0, calls = 0;
  int letGoAt = -1;  // never
  SetFileLockWait([&](int ms) {
    ++calls;
    simulated += ms;
    if (letGoAt >= 0 && simulated >= letGoAt) other.reset();
    return ms;
  });
  {
    TFileLock mine(SavedFile().string());
    EXPECT_EQ(mine.State(), TFileLock::TState::Busy);
    EXPECT_EQ(simulated, FileLockWaitMs);
    EXPECT_GT(calls, 10) << "the wait must hand control back often";
  }
  simulated = 0;
  letGoAt = 500;
  TFileLock mine(SavedFile().string());
  EXPECT_TRUE(mine.Held());
  EXPECT_GE(simulated, 500);
  EXPECT_LT(simulated, 600);
}

// Sparse files cost no disk: a record file of 1.5 GB was read whole (the
// saved games froze Resume past 2.5 GB of memory, a high-score table was read
// whole for its 400 bytes). Each reader takes at most what a real file of its
// kind can hold: the fixed records are read from their start, the rest are
// refused naming the file. Checked in a child whose memory is limited to
// far less than such a file.
TEST_F(SharedFolder, EveryRecordReaderIsBoundedSoAFileOfGigabytesCostsNoMemory) {
  const std::uintmax_t huge = std::uintmax_t{1536} << 20;
  const auto sparse = [&](const fs::path& p) {
    WriteBytes(p, "");
    fs::resize_file(p, huge);
  };
  sparse(SavedFile());
  sparse(TableFile());
  sparse(dir_ / "Cavewright.opt");
  sparse(dir_ / "settings.ini");
  sparse(SetFile("Huge"));
  WriteBytes(SetFile("Named"), SetBytes({Numbered(1)}));
  sparse(dir_ / "Level Maps" / "Named.names");
  sparse(dir_ / "recording.txt");
  const pid_t child = fork();
  if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory needs the address space it reserved.
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
    const rlimit bound{limit, limit};
    setrlimit(RLIMIT_AS, &bound);
#endif
    int faults = 0;
    const auto check = [&](bool ok, const char* what, const std::string& seen = {}) {
      if (!ok) std::fprintf(stderr, "%s: %s\n", what, seen.c_str());
      faults += ok ? 0 : 1;
    };
    try {
      std::vector<TSavedGame> list;
      std::string error;
      check(!LoadSavedGames(list, &error) && list.empty(), "saved games listed");
      check(error.find(SavedFile().string() + ": it is larger than any saved games file can be") != std::string::npos,
            "saved games message", error);
      const TSavedGamesChange added = AddSavedGame(Saved("Bravo"));
      check(!added.Ok && added.Error == error, "saving onto them", added.Error);
      LoadHighScores();  // the table at the start, all empty
      check(HighScores[0].Score == 0, "high scores");
      ReadOptions();
      ReadSettings(SettingsFilePath());
      check(ReadLevelNames("Named").empty(), "names");
      try {
        ReadSet("Huge");
        check(false, "set read");
      } catch (const EInOutError& e) {
        check(std::string(e.what()).find("Huge.lms: it holds more than") != std::string::npos, "set", e.what());
      }
      std::string script;
      const TFileRead read = ReadFileBytes((dir_ / "recording.txt").string(), script, kMaxScriptBytes, "the recording");
      check(!read && read.Error.find("recording.txt: it is larger than any recording can be") != std::string::npos,
            "recording", read.Error);
    } catch (const std::exception& e) {
      check(false, "a reader threw", e.what());
    }
    std::fflush(stderr);
    _exit(faults == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(fs::file_size(SavedFile()), huge);  // nothing written over
}

// The saved games file keeps at most kMaxSavedGames: one more would make a
// file the game refuses to read, so the save that would pass the number is
// refused, and the file stays as it was.
TEST_F(SharedFolder, AFullSavedGamesFileTakesNoFurtherGame) {
  std::vector<TSavedGame> games;
  for (int i = 0; i < kMaxSavedGames; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "G%06d", i);
    games.push_back(Saved(name));
  }
  const std::string full = Encoded(games);
  WriteBytes(SavedFile(), full);
  const TSavedGamesChange added = AddSavedGame(Saved("Zulu"));
  EXPECT_FALSE(added.Ok);
  EXPECT_EQ(added.Error, "Cannot save the game in " + SavedFile().string() + ": it holds " +
                             std::to_string(kMaxSavedGames) + " saved games, as many as it can keep; delete one first");
  EXPECT_EQ(added.Games.size(), games.size());
  EXPECT_EQ(ReadBytes(SavedFile()), full);
  // One taken out makes room again.
  ASSERT_TRUE(RemoveSavedGame(games[0]).Ok);
  EXPECT_TRUE(AddSavedGame(Saved("Zulu")).Ok);
}

}  // namespace
