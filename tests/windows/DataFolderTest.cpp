// Where the program looks for its files: its own folder when that holds the
// game (a portable program folder), else the installed data folder at a
// relative path from it, else its own folder again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/DataFolder.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root_ / "games"); }

  // Puts the start screen's picture into root/relative/Assets.
  void GameFilesIn(const std::string& relative) {
    fs::create_directories(root_ / relative / "Assets");
    std::ofstream(root_ / relative / "Assets" / "Intro.png") << "png";
  }
  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

  TTempFolder temp_{"cw-datafolder"};
  const fs::path& root_ = temp_.Path();
};

TEST_F(DataFolderTest, ChoosesThePortableFolderThenTheInstalledOneThenItsOwn) {
  const std::string installed = "../share/games/cavewright";
  struct TCase {
    const char* what;
    bool beside, shared;
    const char* expected;  // relative to the root, with the trailing '/'
  };
  const TCase cases[] = {
      {"a program folder beside the executable", true, false, "games/"},
      {"the program folder wins over an installed one", true, true, "games/"},
      {"the installed data folder", false, true, "share/games/cavewright/"},
      {"neither: the executable's folder, so the start names what is missing", false, false, "games/"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_);
    fs::create_directories(root_ / "games");
    if (c.beside) GameFilesIn("games");
    if (c.shared) GameFilesIn("share/games/cavewright");
    // With and without the separator SDL puts at the end.
    EXPECT_EQ(FindGameFolder(Path("games") + "/", installed), Path(c.expected));
    EXPECT_EQ(FindGameFolder(Path("games"), installed), Path(c.expected));
  }
}

TEST_F(DataFolderTest, AFolderWithoutTheStartPictureDoesNotCount) {
  // An empty Assets folder (a half-removed install) is not the game.
  fs::create_directories(root_ / "games" / "Assets");
  GameFilesIn("share/games/cavewright");
  EXPECT_EQ(FindGameFolder(Path("games"), "../share/games/cavewright"), Path("share/games/cavewright/"));
  EXPECT_FALSE(HoldsGameFiles(Path("games")));
  EXPECT_FALSE(HoldsGameFiles(Path("nowhere")));
}

TEST_F(DataFolderTest, TheBuildsPathStaysUnderThePrefix) {
  // The relative path the build was configured with (games/ to
  // share/games/cavewright/ by default) is relative and leads to a folder
  // under the same prefix, so the install can move.
  const std::string rel = InstalledDataPath();
  ASSERT_FALSE(rel.empty());
  EXPECT_FALSE(fs::path(rel).is_absolute());
  const std::string data = (fs::path("games") / rel).lexically_normal().string();
  ASSERT_NE(data.rfind("..", 0), 0u) << data;
  GameFilesIn(data);
  EXPECT_EQ(FindGameFolder(Path("games"), rel), Path(data) + "/");
}

}  // namespace
