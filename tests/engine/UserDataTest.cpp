// The player's own folder beside a program folder they cannot write: which
// folders the game uses, the player's folder made on first use, the map sets
// of both folders listed as one, and a shipped set copied before its first
// change without ever touching the shipped file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Play.h"
#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/MapSets.h"
#include "engine/Options.h"
#include "engine/UserData.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A folder the player may write, or not (owned by root when the test is
// root, so "nobody" cannot write it whatever its bits).
void MakeFolder(const fs::path& p, bool writable) {
  fs::create_directories(p);
  chmod(p.c_str(), writable ? 0777 : 0555);
}

class UserFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chmod(dir_.c_str(), 0755);
    program_ = dir_ / "program";
    user_ = dir_ / "user";
    fs::create_directories(program_ / "Level Maps");
    DataFolders.ShippedLevelMaps = (program_ / "Level Maps").string() + "/";
    DataFolders.LevelMaps = (user_ / "Level Maps").string() + "/";
    ResetGame(host_);
    PlayRng().Seed(1);
  }
  void TearDown() override {
    SetHost(nullptr);
    DataFolders.ShippedLevelMaps.clear();
  }
  fs::path Shipped(const std::string& name) const { return program_ / "Level Maps" / (name + ".lms"); }
  fs::path Own(const std::string& name) const { return user_ / "Level Maps" / (name + ".lms"); }
  void Ship(const std::string& name, int levels) {
    std::vector<TLevelMap> l;
    for (int i = 1; i <= levels; ++i) l.push_back(QuickLevel(i, 1));
    WriteBytes(Shipped(name), SetBytes(l));
  }
  static std::vector<std::string> Listed() {
    std::vector<std::string> names;
    std::string error;
    EXPECT_TRUE(ListGameMapSets(names, error)) << error;
    return names;
  }

  TDataFolderScope folders_;
  TTempFolder folder_{"cw-userdata"};
  const fs::path& dir_ = folder_.Path();
  fs::path program_, user_;
  TRecordingHost host_;
};

}  // namespace

TEST(DataFolders, ChoiceByProgramFolderAndEnvironment) {
  const std::string program = "/opt/cavewright/";
  const std::string programMaps = "/opt/cavewright/Level Maps/";
  struct TCase {
    const char* What;
    bool Writable;
    const char* Xdg;
    const char* Home;
    std::string Options;  // "" where the player is told nothing can be kept
    bool Shipped;
  } cases[] = {
      {"writable folder: everything stays", true, "/data", "/home/p", program, false},
      {"writable folder needs no home", true, nullptr, nullptr, program, false},
      {"XDG_DATA_HOME", false, "/data", "/home/p", "/data/cavewright/", true},
      {"XDG_DATA_HOME with a slash", false, "/data/", "/home/p", "/data/cavewright/", true},
      {"XDG_DATA_HOME without HOME", false, "/data", nullptr, "/data/cavewright/", true},
      {"XDG_DATA_HOME unset", false, nullptr, "/home/p", "/home/p/.local/share/cavewright/", true},
      {"XDG_DATA_HOME empty", false, "", "/home/p", "/home/p/.local/share/cavewright/", true},
      {"XDG_DATA_HOME relative", false, "data", "/home/p/", "/home/p/.local/share/cavewright/", true},
      {"no HOME", false, nullptr, nullptr, "", false},
      {"empty HOME", false, "", "", "", false},
      {"relative HOME", false, "rel", "home", "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TDataFolderChoice f = ChooseDataFolders(program, c.Writable, c.Xdg, c.Home);
    if (c.Options.empty()) {
      // The read-only program folder stays in use, and the player is told.
      EXPECT_EQ(f.Options, program);
      EXPECT_EQ(f.LevelMaps, programMaps);
      EXPECT_FALSE(f.UserFolder);
      EXPECT_NE(f.Message.find("neither XDG_DATA_HOME nor HOME"), std::string::npos) << f.Message;
      EXPECT_NE(f.Message.find(program), std::string::npos) << f.Message;
    } else {
      EXPECT_EQ(f.Options, c.Options);
      EXPECT_EQ(f.LevelMaps, c.Shipped ? c.Options + "Level Maps/" : programMaps);
      EXPECT_EQ(f.UserFolder, c.Shipped);
      EXPECT_EQ(f.Message, "");
    }
    EXPECT_EQ(f.ShippedLevelMaps, c.Shipped ? programMaps : "");
  }
}

TEST_F(UserFolderTest, ProgramFolderWritableAsThePlayerSeesIt) {
  struct TCase {
    const char* What;
    bool Folder;
    int Maps;  // -1 missing, 0 read-only, 1 writable
    bool Writable;
  } cases[] = {
      {"both writable", true, 1, true},
      {"no Level Maps", true, -1, true},
      {"read-only Level Maps", true, 0, false},
      {"read-only folder", false, 1, false},
      {"read-only folder, no Level Maps", false, -1, false},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path folder = dir_ / std::string("p").append(std::to_string(++n));
    fs::create_directories(folder);
    if (c.Maps >= 0) MakeFolder(folder / "Level Maps", c.Maps == 1);
    MakeFolder(folder, c.Folder);
    const std::string path = folder.string() + "/";
    const bool expected = c.Writable;
    EXPECT_TRUE(AsPlayer([&] { return ProgramFolderWritable(path) == expected; }));
    chmod(folder.c_str(), 0755);
  }
}

TEST_F(UserFolderTest, FirstStartMakesThePlayersFolderPrivateAndLeavesFoldersThatExist) {
  const mode_t mask = umask(022);
  const fs::path data = dir_ / "xdg" / "deeper";
  std::string error;
  ASSERT_TRUE(CreateUserFolder((data / "cavewright").string() + "/", error)) << error;
  for (const fs::path& p :
       {data, data / "cavewright", data / "cavewright" / "High Scores", data / "cavewright" / "Level Maps"}) {
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  // A second start changes nothing, also a mode the player chose.
  chmod((data / "cavewright").c_str(), 0750);
  ASSERT_TRUE(CreateUserFolder((data / "cavewright").string() + "/", error)) << error;
  struct stat st {};
  ASSERT_EQ(stat((data / "cavewright").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  umask(mask);

  // A file in the way: the folder and the reason.
  WriteBytes(dir_ / "file", "x");
  EXPECT_FALSE(CreateUserFolder((dir_ / "file" / "cavewright").string() + "/", error));
  EXPECT_EQ(error, "Cannot create the folder " + (dir_ / "file").string() + "/cavewright/: Not a directory");
}

TEST_F(UserFolderTest, StartUpUsesThePlayersFolderOrSaysWhyNothingCanBeKept) {
  // The program folder as installed: the player cannot write it.
  MakeFolder(program_ / "Level Maps", false);
  MakeFolder(program_, false);
  MakeFolder(dir_ / "xdg", true);
  MakeFolder(dir_ / "locked", false);
  MakeFolder(dir_ / "kept" / "cavewright" / "High Scores", true);
  MakeFolder(dir_ / "kept" / "cavewright" / "Level Maps", true);
  MakeFolder(dir_ / "kept" / "cavewright", false);
  const std::string program = program_.string() + "/";
  const std::string kept = (dir_ / "kept" / "cavewright").string() + "/";
  struct TCase {
    const char* What;
    std::string Xdg;
    std::string Options;
    std::string Message;  // a part of it
  } cases[] = {
      {"an empty XDG_DATA_HOME folder", (dir_ / "xdg").string(), (dir_ / "xdg" / "cavewright").string() + "/", ""},
      {"a folder the player cannot write", (dir_ / "locked").string(), program,
       "Cannot create the folder " + (dir_ / "locked").string() + "/cavewright/: Permission denied; your settings"},
      // Made before but read-only now: the player's sets are still read from it.
      {"a player's folder that cannot be written", (dir_ / "kept").string(), kept,
       "Cannot write the folder " + kept + ": Permission denied; your settings"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_TRUE(AsPlayer([&] {
      setenv("XDG_DATA_HOME", c.Xdg.c_str(), 1);
      const std::string message = SetUpDataFolders(program);
      const bool user = c.Options != program;
      const bool ok = DataFolders.Options == c.Options &&
                      DataFolders.LevelMaps == (user ? c.Options + "Level Maps/" : program + "Level Maps/") &&
                      DataFolders.ShippedLevelMaps == (user ? program + "Level Maps/" : "") &&
                      (c.Message.empty() ? message.empty() : message.find(c.Message) != std::string::npos) &&
                      (!user || fs::is_directory(c.Options + "High Scores"));
      if (!ok) std::fprintf(stderr, "options %s, message \"%s\"\n", DataFolders.Options.c_str(), message.c_str());
      return ok;
    }));
  }
  unsetenv("XDG_DATA_HOME");
  chmod((dir_ / "kept" / "cavewright").c_str(), 0755);
  chmod(program_.c_str(), 0755);
  chmod((program_ / "Level Maps").c_str(), 0755);
}

TEST_F(UserFolderTest, ListingShowsBothFoldersOnceEachWithThePlayersCopyOpened) {
  Ship("Cavewright", 2);
  Ship("Hollow Keep", 1);
  Ship("a shipped", 1);
  // Nothing of the player's yet: the shipped sets, and no message.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a shipped", "Cavewright", "Hollow Keep"}));

  fs::create_directories(user_ / "Level Maps");
  WriteBytes(Own("Cavewright"), SetBytes({QuickLevel(9, 1)}));
  WriteBytes(Own("Mine"), SetBytes({QuickLevel(4, 1)}));
  WriteBytes(Own("CAVEWRIGHT"), SetBytes({QuickLevel(5, 1)}));  // another file name, another set
  WriteBytes(Own("../evil"), "");                               // beside the folder: not listed
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a shipped", "CAVEWRIGHT", "Cavewright", "Hollow Keep", "Mine"}));

  // The player's copy is the one read; the shipped one where there is none.
  EXPECT_EQ(LevelFilePath("Cavewright"), Own("Cavewright").string());
  EXPECT_EQ(LevelFilePath("Hollow Keep"), Shipped("Hollow Keep").string());
  EXPECT_EQ(CountLevels("Cavewright"), 1);
  EXPECT_EQ(CountLevels("Hollow Keep"), 1);
  EXPECT_EQ(LevelFilePath("Nowhere"), Own("Nowhere").string());
  // A name from a file or a listing that could leave the folder is no set.
  for (const char* name : {"../evil", "..", ".hidden", "a/b", ""}) {
    EXPECT_EQ(LevelFilePath(name), "") << name;
    std::string error;
    EXPECT_EQ(PrepareSetForWriting(name, error), "") << name;
    EXPECT_NE(error.find("not a valid set name"), std::string::npos) << error;
  }

  // A new name is checked against the merged list.
  EXPECT_EQ(CheckNewMapSetName("hollow keep", Listed()), nmListed);
  EXPECT_EQ(CheckNewMapSetName("mine", Listed()), nmListed);
}

TEST_F(UserFolderTest, AFolderThatCannotBeListedIsReportedAndTheOtherStillListed) {
  fs::create_directories(user_ / "Level Maps");
  WriteBytes(Own("Mine"), "");
  fs::remove_all(program_ / "Level Maps");
  std::vector<std::string> names;
  std::string error;
  EXPECT_FALSE(ListGameMapSets(names, error));
  EXPECT_NE(error.find(DataFolders.ShippedLevelMaps), std::string::npos) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"Mine"}));

  // A program folder that keeps every set lists it alone, as it always has.
  DataFolders.ShippedLevelMaps.clear();
  EXPECT_TRUE(ListGameMapSets(names, error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"Mine"}));
}

TEST_F(UserFolderTest, ACompletionCopiesTheShippedSetAndCountsInTheCopy) {
  Ship("Cavewright", 2);
  const std::string shipped = ReadBytes(Shipped("Cavewright"));
  Game.MapSetName = "Cavewright";
  NewGame();
  ASSERT_NE(FramesUntil([] { return Game.State == gsReady; }), -1);
  ApplyCommand(cmdMoveRight);
  ASSERT_NE(FramesUntil([] { return Game.State == gsEnding; }, 50), -1);
  ASSERT_NE(FramesUntil([] { return Game.State == gsReady; }), -1);
  EXPECT_EQ(Game.Level, 2);
  EXPECT_TRUE(host_.Messages.empty()) << host_.Messages.front();

  EXPECT_EQ(ReadBytes(Shipped("Cavewright")), shipped);
  TLevelMap first = QuickLevel(1, 1);
  first.Status = 2;
  EXPECT_EQ(ReadBytes(Own("Cavewright")), SetBytes({first, QuickLevel(2, 1)}));
  EXPECT_EQ(LevelFilePath("Cavewright"), Own("Cavewright").string());
  // The new file has the usual mode of a new file, whatever the shipped one's.
  struct stat st {};
  ASSERT_EQ(stat(Own("Cavewright").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
}

TEST_F(UserFolderTest, EverySetWriteGoesToThePlayersFolder) {
  Ship("Shared", 3);
  Ship("Whole", 2);
  const std::string shipped = ReadBytes(Shipped("Shared"));
  const std::string whole = ReadBytes(Shipped("Whole"));
  // The designer appends a level: the copy gets it, the shipped set not.
  ASSERT_TRUE(WriteLevel("Shared", 4, QuickLevel(4, 1)));
  EXPECT_EQ(ReadBytes(Own("Shared")), shipped + SetBytes({QuickLevel(4, 1)}));
  // Later writes change only the copy.
  ASSERT_TRUE(WriteLevel("Shared", 1, QuickLevel(7, 1)));
  EXPECT_EQ(CountLevels("Shared"), 4);
  // The organizer writes the set whole; a new set starts in the player's folder.
  ASSERT_TRUE(RewriteSet("Whole", {QuickLevel(2, 1)}));
  EXPECT_EQ(ReadBytes(Own("Whole")), SetBytes({QuickLevel(2, 1)}));
  fs::remove_all(user_ / "Level Maps");  // gone while the game runs: made again
  CreateSet("Fresh");
  EXPECT_EQ(ReadBytes(Own("Fresh")), "");
  EXPECT_FALSE(fs::exists(Shipped("Fresh")));
  EXPECT_EQ(ReadBytes(Shipped("Shared")), shipped);
  EXPECT_EQ(ReadBytes(Shipped("Whole")), whole);
  EXPECT_TRUE(host_.Messages.empty());
}

TEST_F(UserFolderTest, AFailedCopyNamesTheFileAndTheReasonAndKeepsEverything) {
  // The shipped "set" cannot be read: it is a folder.
  fs::create_directories(Shipped("Odd"));
  fs::create_directories(user_ / "Level Maps");
  EXPECT_FALSE(WriteLevel("Odd", 1, QuickLevel(1, 1)));
  ASSERT_EQ(host_.Messages.size(), 1u);
  EXPECT_EQ(host_.Messages[0], "Cannot copy level map set file " + Shipped("Odd").string() + " to " +
                                   Own("Odd").string() + ": it is a folder");
  EXPECT_FALSE(fs::exists(Own("Odd")));

  // The player's "Level Maps" cannot be made: a file stands in the way.
  Ship("Cavewright", 2);
  const std::string shipped = ReadBytes(Shipped("Cavewright"));
  fs::remove_all(user_);
  WriteBytes(user_, "not a folder");
  std::string error;
  EXPECT_EQ(PrepareSetForWriting("Cavewright", error), "");
  EXPECT_EQ(error, "Cannot create the folder " + DataFolders.LevelMaps + ": Not a directory");

  // The player's folder refuses the copy: nothing is left behind, the game goes on.
  fs::remove(user_);
  MakeFolder(user_ / "Level Maps", false);
  EXPECT_TRUE(AsPlayer([&] {
    std::string why;
    return PrepareSetForWriting("Cavewright", why).empty() &&
           why == "Cannot copy level map set file " + Shipped("Cavewright").string() + " to " +
                      Own("Cavewright").string() + ": Permission denied" &&
           fs::is_empty(user_ / "Level Maps");
  }));
  EXPECT_EQ(ReadBytes(Shipped("Cavewright")), shipped);
  chmod((user_ / "Level Maps").c_str(), 0755);
}
