// The names file beside a set: read leniently (a short or garbled file is
// names for the levels it covers well, never an error), written whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/LevelNames.h"
#include "engine/Levels.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(LevelNames, ReadsWhatItCanAndDropsTheRest) {
  const std::string forty(40, 'n');
  const struct {
    const char* Name;
    std::string Text;
    std::vector<TLevelText> Want;
  } cases[] = {
      {"empty file", "", {}},
      {"name and hint, name only, then a level without",
       "One\tFirst hint\nTwo\n\nFour\n",
       {{"One", "First hint"}, {"Two", ""}, {}, {"Four", ""}}},
      {"hint without a name, CRLF, no final newline", "\tJust a hint\r\nLast", {{"", "Just a hint"}, {"Last", ""}}},
      {"a name too long is no name; the next line still counts", forty + "x\n" + forty + "\n", {{}, {forty, ""}}},
      {"control characters and a second tab make a line garbled",
       "Bad\x01name\nA\tB\tC\nGood\n",
       {{}, {}, {"Good", ""}}},
      {"not UTF-8", "\xc3\x28\nok\n", {{}, {"ok", ""}}},
      {"binary junk", std::string("\0\0\xff\n", 4), {}},
      {"trailing empty lines are no levels", "A\n\n\n", {{"A", ""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLevelNames(c.Text), c.Want) << c.Name;

  // Writing drops the trailing levels without text; what is written reads back.
  const std::vector<TLevelText> texts = {{"One", "Hint"}, {}, {"Three", ""}, {}};
  EXPECT_EQ(FormatLevelNames(texts), "One\tHint\n\nThree\n");
  EXPECT_EQ(ParseLevelNames(FormatLevelNames(texts)), std::vector<TLevelText>(texts.begin(), texts.begin() + 3));
  EXPECT_EQ(NamesPathFor("/a/b/Set.lms"), "/a/b/Set.names");
}

TEST(LevelNames, FileBesideTheSetWrittenWholeAndRemovedWhenEmpty) {
  TDataFolderScope folders;
  TTempFolder dir("cw-names");
  fs::create_directories(dir / "shipped");
  DataFolders.LevelMaps = dir.Slash();
  DataFolders.ShippedLevelMaps.clear();

  EXPECT_TRUE(ReadLevelNames("Mine").empty());  // no file: no names, no error
  std::string error;
  ASSERT_TRUE(WriteNameLinesHeld("Mine", {"Up\tClimb", "Down"}, &error)) << error;
  EXPECT_EQ(ReadLevelText("Mine", 1), (TLevelText{"Up", "Climb"}));
  EXPECT_EQ(ReadLevelText("Mine", 2).Name, "Down");
  EXPECT_TRUE(ReadLevelText("Mine", 3).Empty());
  EXPECT_TRUE(ReadLevelText("Mine", 0).Empty());
  ASSERT_TRUE(WriteNameLinesHeld("Mine", {"", ""}, &error)) << error;
  EXPECT_FALSE(fs::exists(dir / "Mine.names"));
  EXPECT_FALSE(WriteNameLinesHeld("../Mine", {"x"}, &error));
  EXPECT_TRUE(ReadLevelNames("../escape").empty());

  // A shipped set's names are read from the shipped folder until the player
  // has names of his own for it.
  DataFolders.ShippedLevelMaps = (dir / "shipped").string() + "/";
  std::ofstream(dir / "shipped" / "Ship.names") << "Shipped one\n";
  EXPECT_EQ(ReadLevelText("Ship", 1).Name, "Shipped one");
  ASSERT_TRUE(WriteNameLinesHeld("Ship", {"Own one"}, &error)) << error;
  EXPECT_EQ(ReadLevelText("Ship", 1).Name, "Own one");
}

}  // namespace
