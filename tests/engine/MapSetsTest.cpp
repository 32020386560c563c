// The built-in sets' protection, the rule for new set names, listing the
// "Level Maps" folder, and which listed sets the game can play.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Fixture.h"
#include "support/TempFolder.h"
#include "engine/Global.h"
#include "engine/MapSets.h"

namespace fs = std::filesystem;

// Built-in names match in any letter case but only exactly. An added leading or trailing blank, a
// doubled inner space or a missing letter gives an ordinary name. With EditProtected off,
// IsMapSetWritable is the opposite of IsProtectedMapSet.
TEST(MapSets, ProtectedNamesInAnyCaseButNotWithATrailingBlank) {
  Game.EditProtected = false;
  struct TCase {
    const char* Name;
    bool Protected;
  } cases[] = {
      {"Cavewright", true},    {"CAVEWRIGHT", true},
      {"cAvEwRiGhT", true},    {"moth orbit", true},
      {"Quiet Harbour", true}, {"Cavewright ", false},
      {" Cavewright", false},  {"Cavewrigh", false},
      {"Moth  Orbit", false},  {"", false},
      {"Mine", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsProtectedMapSet(c.Name), c.Protected) << '"' << c.Name << '"';
    EXPECT_EQ(IsMapSetWritable(c.Name), !c.Protected) << '"' << c.Name << '"';
  }
  // Every entry of the built-in list must itself be recognised as protected.
  for (const char* name : ProtectedMapSets) EXPECT_TRUE(IsProtectedMapSet(name)) << name;
}

// EditProtected makes a built-in set writable without changing whether it counts as protected.
TEST(MapSets, MaintenanceSwitchMakesEveryBuiltInSetWritable) {
  Game.EditProtected = true;
  EXPECT_TRUE(IsMapSetWritable("SUMMIT HALL"));
  EXPECT_TRUE(IsProtectedMapSet("SUMMIT HALL"));
  Game.EditProtected = false;
  EXPECT_FALSE(IsMapSetWritable("SUMMIT HALL"));
}

// New names are limited to 15 characters, tighter than the 20 allowed for set files. Clashes with
// the listed names are found in any letter case. A protected name that is not listed may be
// created.
TEST(MapSets, NewSetNames) {
  const std::vector<std::string> listed = {"Cavewright", "my levels"};
  struct TCase {
    std::string Name;
    TNewMapSetFault Fault;
  } cases[] = {
      {"", nmEmpty},
      {"Fifteen chars 1", nmOk},
      {"Sixteen chars 12", nmTooLong},
      {"a/b", nmBadName},
      {"a\\b", nmBadName},
      {"..", nmBadName},
      {"a..b", nmBadName},
      {".hidden", nmBadName},
      {"tab\there", nmBadName},
      {"MY LEVELS", nmListed},
      {"cavewright", nmListed},
      {"Summit Hall", nmOk},  // protected, but no file: it may be created
      {"Trailing ", nmOk},
  };
  for (const TCase& c : cases) EXPECT_EQ(CheckNewMapSetName(c.Name, listed), c.Fault) << '"' << c.Name << '"';
}

TEST(MapSets, PlayableNames) {
  // Playing allows up to 20 characters. The reasons are returned as text, and an empty string
  // means the name can be played.
  EXPECT_EQ(MapSetPlayFault("Twenty characters 20"), "");
  const std::string tooLong = MapSetPlayFault("Twenty-one characters");
  EXPECT_NE(tooLong.find("longer than 20 characters"), std::string::npos) << tooLong;
  EXPECT_NE(MapSetPlayFault("a..b").find("cannot be used as a file name"), std::string::npos);
  EXPECT_NE(MapSetPlayFault(".lms").find("cannot be used"), std::string::npos);
}

class MapSetFolder : public ::testing::Test {
 protected:
  void SetUp() override {}
  // The unreadable-folder case takes away the read and search rights on dir_. Restoring them here
  // lets the temporary folder be deleted.
  void TearDown() override { fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add); }
  std::string Folder() const { return dir_.string() + "/"; }
  TDataFolderScope folders_;
  TTempFolder folder_{"cw-mapsets"};
  const fs::path& dir_ = folder_.Path();
};

TEST_F(MapSetFolder, ListsSetFilesSortedWithoutRegardToCaseKeepingTheirCase) {
  // Only regular files with a lowercase ".lms" extension and a non-empty stem are listed. The
  // folder, "Upper.LMS", ".lms" and the text file are skipped. Sorting ignores case but keeps it:
  // Alpha, alpha2, beta, GAMMA.
  for (const char* f : {"beta.lms", "Alpha.lms", "GAMMA.lms", "alpha2.lms", "notes.txt", "Upper.LMS", ".lms"})
    WriteBytes(dir_ / f, "");
  fs::create_directories(dir_ / "folder.lms");
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(ListMapSets(Folder(), names, error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha2", "beta", "GAMMA"}));
  EXPECT_EQ(error, "");
}

TEST_F(MapSetFolder, MissingOrUnreadableFolderGivesTheReasonAndAnEmptyList) {
  // The list starts non-empty to show that a failed listing clears it.
  std::vector<std::string> names = {"left over"};
  std::string error;
  EXPECT_FALSE(ListMapSets(Folder() + "Level Maps/", names, error));
  EXPECT_TRUE(names.empty());
  EXPECT_NE(error.find("Level Maps"), std::string::npos) << error;
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir_ / "Level Maps")) << "listing must not create the folder";

  if (geteuid() != 0) {  // root reads any folder
    WriteBytes(dir_ / "Hidden.lms", "");
    // After replace, the owner keeps only the write right, so the folder can be neither read nor
    // searched.
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::replace);
    EXPECT_FALSE(ListMapSets(Folder(), names, error));
    EXPECT_TRUE(names.empty());
    EXPECT_NE(error.find("Cannot list"), std::string::npos) << error;
  }
}
