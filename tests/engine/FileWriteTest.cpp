// Whole-file replacement: what a side file, a planted link, a folder in the
// way, a link as target and a read-only target do to the stored file; side
// files a stopped write left; records written in place reaching the disk.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Fixture.h"
#include "support/TempFolder.h"
#include "engine/Global.h"
#include "engine/FileWrite.h"
#include "engine/Levels.h"

namespace fs = std::filesystem;

namespace {
// The files (by inode) the program asked the system to put on the disk.
std::vector<ino_t> gSynced;
}  // namespace

// Stands in for the system's fsync in this test program, noting each file
// synced before doing it.
extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  struct stat st {};
  if (fstat(fd, &st) == 0) gSynced.push_back(st.st_ino);
  return real(fd);
}

namespace {

class FileWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {}
  void TearDown() override {}
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Files in the folder other than the named ones: a side file left behind.
  int Strays(std::initializer_list<std::string> known) const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) ++n;
    }
    return n;
  }
  TDataFolderScope folders_;
  TTempFolder folder_{"cw-filewrite"};
  const fs::path& dir_ = folder_.Path();
};

TEST_F(FileWriteTest, CreatesReplacesAndKeepsPermissionBits) {
  const std::string target = Path("Cavewright.opt");
  ASSERT_TRUE(WriteFileReplacing(target, "first"));
  EXPECT_EQ(Read(target), "first");
  chmod(target.c_str(), 0640);
  ASSERT_TRUE(WriteFileReplacing(target, std::string("se\0cond", 7)));
  EXPECT_EQ(Read(target), std::string("se\0cond", 7));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Strays({"Cavewright.opt"}), 0);
}

TEST_F(FileWriteTest, PlantedSideFilesAreNeverFollowedOrBlocking) {
  const std::string target = Path("Cavewright.opt");
  const std::string victim = Path("victim");
  Put(target, "old");
  Put(victim, "precious");
  // The names a fixed-name writer would have used.
  fs::create_symlink(victim, Path("Cavewright.opt.tmp"));
  fs::create_directory(Path(".Cavewright.opt.tmp"));
  ASSERT_TRUE(WriteFileReplacing(target, "new"));
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(Path("Cavewright.opt.tmp")));
}

TEST_F(FileWriteTest, LinkTargetIsWrittenThroughAndStaysALink) {
  const std::string real = Path("real.lms");
  const std::string link = Path("Linked.lms");
  Put(real, "old");
  fs::create_symlink("real.lms", link);
  ASSERT_TRUE(WriteFileReplacing(link, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(real), "new");
}

TEST_F(FileWriteTest, FailuresNameTheFileAndTheReasonAndLoseNothing) {
  const std::string target = Path("Set.lms");
  Put(target, "stored");
  chmod(target.c_str(), 0444);
  TWriteResult r = WriteFileReplacing(target, "new");
  EXPECT_FALSE(r);
  EXPECT_NE(r.Error.find(target), std::string::npos) << r.Error;
  EXPECT_NE(r.Error.find("Permission denied"), std::string::npos) << r.Error;
  EXPECT_EQ(Read(target), "stored");

  fs::create_directory(Path("Folder.opt"));
  r = WriteFileReplacing(Path("Folder.opt"), "x");
  EXPECT_FALSE(r);
  EXPECT_NE(r.Error.find("Is a directory"), std::string::npos) << r.Error;

  r = WriteFileReplacing(Path("missing/Set.lms"), "x");
  EXPECT_FALSE(r);
  EXPECT_NE(r.Error.find("No such file or directory"), std::string::npos) << r.Error;
  EXPECT_EQ(Strays({"Set.lms", "Folder.opt"}), 0);
}

TEST_F(FileWriteTest, ADiskThatFillsUpPartWayLosesNothing) {
  // A file size limit stands in for a full disk: the write stops part way.
  const std::string target = Path("Cavewright.opt");
  Put(target, "stored settings");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const TWriteResult r = WriteFileReplacing(target, std::string(1000, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(r);
  EXPECT_NE(r.Error.find(target + ": " + std::strerror(EFBIG)), std::string::npos) << r.Error;
  EXPECT_EQ(Read(target), "stored settings");
  EXPECT_EQ(Strays({"Cavewright.opt"}), 0);
}

// A write killed between making its side file and renaming it left the side
// file (holding a save never confirmed) for ever. The next write of the same
// file removes such leftovers: plain files named exactly as this writer
// names them and untouched for longer than a write lasts. A write under way
// (a fresh side file), another file's side files, names that only look alike,
// and folders or links of that name are left alone.
TEST_F(FileWriteTest, SideFilesAWriteStoppedBeforeItsRenameLeftAreRemovedOnTheNextWrite) {
  const std::string target = Path("SavedGames.gam");
  Put(target, "stored");
  const auto aged = [](const std::string& path, long seconds) {
    const timeval then[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ASSERT_EQ(lutimes(path.c_str(), then), 0);
  };
  for (const char* name : {".SavedGames.gam.a1B2c3", ".SavedGames.gam.ZZZZZZ"}) {
    Put(Path(name), "unconfirmed");
    aged(Path(name), kStaleSideFileSeconds + 60);
  }
  const std::vector<std::string> kept = {".SavedGames.gam.Fresh1", ".SavedGames.gam.abc12",  ".SavedGames.gam.abc1234",
                                         ".SavedGames.gam.ab-123", ".Cavewright.opt.q1w2e3", "SavedGames.gam.a1B2c3"};
  for (const std::string& name : kept) {
    Put(Path(name), "x");
    if (name != ".SavedGames.gam.Fresh1") aged(Path(name), kStaleSideFileSeconds + 60);
  }
  fs::create_directory(Path(".SavedGames.gam.Folder"));
  fs::create_symlink("SavedGames.gam", Path(".SavedGames.gam.Linked"));
  aged(Path(".SavedGames.gam.Linked"), kStaleSideFileSeconds + 60);

  ASSERT_TRUE(WriteFileReplacing(target, "new"));
  EXPECT_EQ(Read(target), "new");
  EXPECT_FALSE(fs::exists(Path(".SavedGames.gam.a1B2c3")));
  EXPECT_FALSE(fs::exists(Path(".SavedGames.gam.ZZZZZZ")));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(Path(name))) << name;
  EXPECT_TRUE(fs::is_directory(Path(".SavedGames.gam.Folder")));
  EXPECT_TRUE(fs::is_symlink(Path(".SavedGames.gam.Linked")));
}

// A record written in place (the designer's save, a completion count) was
// flushed to the system but never synced: a power cut could tear a record
// across a page. Each is on the disk before the write returns, as a whole
// file written anew is.
TEST_F(FileWriteTest, RecordsWrittenInPlaceAreSyncedBeforeTheWriteReturns) {
  TRecordingHost host;
  ResetGame(host);
  const std::string before = DataFolders.LevelMaps;
  DataFolders.LevelMaps = dir_.string() + "/";
  DataFolders.ShippedLevelMaps.clear();
  TLevelMap level;
  level.Status = 3;
  ASSERT_TRUE(RewriteSet("Mine", {level}));
  struct stat st {};
  ASSERT_EQ(stat(Path("Mine.lms").c_str(), &st), 0);
  const auto synced = [&] { return std::count(gSynced.begin(), gSynced.end(), st.st_ino); };
  const struct {
    const char* What;
    std::function<bool()> Write;
  } writes[] = {
      {"the designer's save", [&] { return WriteLevel("Mine", 1, level); }},
      {"a new level", [&] { return AppendLevel("Mine", level) == 2; }},
      {"a completion count", [] { return UpdateLevel("Mine", 1, [](TLevelMap& l) { ++l.Status; }); }},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.What);
    gSynced.clear();
    ASSERT_TRUE(w.Write());
    EXPECT_EQ(synced(), 1);
  }
  TLevelMap read;
  ASSERT_TRUE(ReadLevel("Mine", 1, read));
  EXPECT_EQ(read.Status, 4);
  EXPECT_TRUE(host.Messages.empty());
  DataFolders.LevelMaps = before;
  SetHost(nullptr);
}

}  // namespace
