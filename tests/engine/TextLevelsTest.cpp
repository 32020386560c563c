// The text form of level sets: what it accepts, and errors that name the line.
#include <gtest/gtest.h>

#include <string>

#include "engine/TextLevels.h"

namespace {

std::string Rows(int n, const std::string& row = "C.........................$=") {
  std::string out;
  for (int i = 0; i < n; ++i) out += row + "\n";
  return out;
}

TEST(TextLevels, ParsesStatusReservedCommentsAndRoundTrips) {
  const std::string text =
      "; a comment before the first level\n"
      "\n"
      "level\n" +
      Rows(16) +
      "\n; between levels\n"
      "level 4294967289\r\n"
      "reserved 00112233445566778899AaBbCcDdEeFf\n" +
      Rows(15, ".#=H-Th$GC..................") + "............................   \n";
  const TTextParseResult r = ParseTextLevels(text);
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_EQ(r.Levels.size(), 2u);
  EXPECT_EQ(r.Levels[0].Status, 0);
  EXPECT_EQ(r.Levels[0].Reserved, (std::array<std::uint8_t, 16>{}));
  EXPECT_EQ(r.Levels[0].Tiles[15][0], tlCavewright);
  EXPECT_EQ(r.Levels[0].Tiles[15][26], tlTreasure);
  EXPECT_EQ(r.Levels[0].Tiles[15][27], tlFloor);
  EXPECT_EQ(r.Levels[1].Status, -7);  // the same 32 bits
  EXPECT_EQ(r.Levels[1].Reserved[0], 0x00);
  EXPECT_EQ(r.Levels[1].Reserved[1], 0x11);
  EXPECT_EQ(r.Levels[1].Reserved[15], 0xFF);
  for (int t = tlEmpty; t <= tlCavewright; ++t) EXPECT_EQ(r.Levels[1].Tiles[0][t], t);

  const TTextParseResult again = ParseTextLevels(FormatTextLevels(r.Levels));
  ASSERT_TRUE(again.Ok) << again.Error;
  EXPECT_EQ(again.Levels, r.Levels);
}

TEST(TextLevels, ErrorsNameTheLine) {
  const std::string good = Rows(16);
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"hello\n", "line 1: expected \"level\""},
      {"level x\n" + good, "line 1: level status"},
      {"level 99999999999\n" + good, "line 1: level status"},
      {"level 4294967296\n" + good, "line 1: level status"},
      {"level -7\n" + good, "line 1: level status"},
      {"level +5\n" + good, "line 1: level status"},
      {"level 5 5\n" + good, "line 1: level status"},
      {"level\nreserved00112233445566778899aabbccddeeff\n" + good, "line 2: reserved must be followed by a space"},
      {"level\nreserved 0011\n" + good, "line 2: reserved needs exactly 32 hex digits"},
      {"level\nreserved 0011223344556677889900112233445g\n" + good, "line 2: reserved has a character"},
      {"level\n" + Rows(3) + "C.......\n" + Rows(12), "line 5: row 4 has 8 tiles, expected 28"},
      {"level\n" + Rows(2) + "C.........................$o\n" + Rows(13), "line 4: tile 'o' in column 28 exists only during play"},
      {"level\n" + Rows(1) + "C.....X...................$=\n" + Rows(14), "line 3: unknown tile 'X' in column 7"},
      {"level\n" + Rows(7) + "\n" + Rows(9), "line 9: row 8 has 0 tiles"},
      {"level\n" + good + "stray\n", "line 18: unexpected text"},
      {"level\n" + good + "\nlevel 1\n" + Rows(10), "line 30: level ends after 10 rows, expected 16"},
  };
  for (const auto& c : cases) {
    const TTextParseResult r = ParseTextLevels(c.text);
    EXPECT_FALSE(r.Ok) << c.error;
    EXPECT_TRUE(r.Levels.empty()) << c.error;
    EXPECT_EQ(r.Error.rfind(c.error, 0), 0u) << "got: " << r.Error << "\nwanted: " << c.error;
  }
}

}  // namespace
