// The solutions kept for the player's levels: found only for the tiles they
// were found for, the player's before the shipped one, and following their
// levels when the organizer moves and deletes them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Fixture.h"
#include "engine/Levels.h"
#include "engine/Solutions.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class SolutionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "Level Maps");
    DataFolders.LevelMaps = (dir_ / "Level Maps").string() + "/";
    program_ = dir_.string() + "/";
  }
  static TTileGrid Tiles(int marker) {
    TTileGrid t{};
    t[5][static_cast<size_t>(marker)] = tlLadder;
    return t;
  }
  TDataFolderScope folders_;
  TTempFolder folder_{"cw-solutions"};
  const fs::path& dir_ = folder_.Path();
  std::string program_;
};

TEST_F(SolutionsTest, TheOwnSolutionServesOnlyTheTilesItWasFoundFor) {
  EXPECT_EQ(FindSolution(program_, "Mine", 1, Tiles(1)), "");
  fs::create_directories(dir_ / "Demos" / "Mine");
  WriteBytes(dir_ / "Demos" / "Mine" / "001.txt", "# shipped\n70 cmdMoveRight\n");
  const std::string shipped = program_ + "Demos/Mine/001.txt";
  EXPECT_EQ(FindSolution(program_, "Mine", 1, Tiles(1)), shipped);

  std::string error;
  ASSERT_TRUE(
      StoreSolution("Mine", 1, Tiles(1), "# Level 001: completes at frame 80 with seeds 1.\n70 cmdMoveRight\n", error))
      << error;
  EXPECT_EQ(FindSolution(program_, "Mine", 1, Tiles(1)), PlayerSolutionPath("Mine", 1));
  const std::string kept = ReadBytes(PlayerSolutionPath("Mine", 1));
  EXPECT_EQ(kept.substr(0, kept.find('\n')), "# Level 001: completes at frame 80 with seeds 1.")
      << "the first line, which names the seed, stays first";
  EXPECT_EQ(SolutionFingerprint(kept), TilesFingerprint(Tiles(1)));
  EXPECT_NE(TilesFingerprint(Tiles(1)), TilesFingerprint(Tiles(2)));
  // The level was changed since: the shipped one, or none.
  EXPECT_EQ(FindSolution(program_, "Mine", 1, Tiles(2)), shipped);
  EXPECT_EQ(FindSolution(program_, "Mine", 2, Tiles(1)), "");
  // A set name that could leave the folder has no solutions.
  EXPECT_EQ(PlayerSolutionPath("../x", 1), "");
  EXPECT_FALSE(StoreSolution("../x", 1, Tiles(1), "x", error));
}

TEST_F(SolutionsTest, SolutionsFollowTheirLevelsThroughMovesAndDeletions) {
  std::string error;
  for (int n : {1, 2, 4}) ASSERT_TRUE(StoreSolution("Mine", n, Tiles(n), "# " + std::to_string(n) + "\n", error));
  // New order: old 4, old 1, old 3 (old 2 deleted).
  RenumberSolutions("Mine", {4, 1, 3}, 4);
  EXPECT_EQ(FindSolution(program_, "Mine", 1, Tiles(4)), PlayerSolutionPath("Mine", 1));
  EXPECT_EQ(FindSolution(program_, "Mine", 2, Tiles(1)), PlayerSolutionPath("Mine", 2));
  EXPECT_FALSE(fs::exists(PlayerSolutionPath("Mine", 3))) << "old 3 had none";
  EXPECT_FALSE(fs::exists(PlayerSolutionPath("Mine", 4)));
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(PlayerSolutionsFolder("Mine"))) ++files;
  EXPECT_EQ(files, 2) << "the deleted level's solution is gone, nothing is left aside";
}

}  // namespace
