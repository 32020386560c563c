// The text form of level sets: what it accepts, and errors that name the line.
#include <gtest/gtest.h>

#include <string>

#include "engine/TextLevels.h"

namespace {

// Each call gives n lines, each ending in a newline, and zero gives an empty string. The default
// row holds 28 tiles: a Cavewright in column 0, a treasure in column 26 and floor in column 27, as
// the asserts on row 15 check.
std::string Rows(int n, const std::string& row = "C.........................$=") {
  std::string out;
  for (int i = 0; i < n; ++i) out += row + "\n";
  return out;
}

// The text mixes ';' comment lines, blank lines, a bare "level" line, a status line ending in
// CRLF, reserved hex in mixed case and a last row padded with spaces, and the parser must accept
// all of them.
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
  // A bare "level" line with no reserved line gives status 0 and sixteen zero reserved bytes.
  EXPECT_EQ(r.Levels[0].Status, 0);
  EXPECT_EQ(r.Levels[0].Reserved, (std::array<std::uint8_t, 16>{}));
  EXPECT_EQ(r.Levels[0].Tiles[15][0], tlCavewright);
  EXPECT_EQ(r.Levels[0].Tiles[15][26], tlTreasure);
  EXPECT_EQ(r.Levels[0].Tiles[15][27], tlFloor);
  // 4294967289 is 2^32 - 7, so stored in a signed 32-bit status it reads as -7.
  EXPECT_EQ(r.Levels[1].Status, -7);  // the same 32 bits
  // The 32 hex digits fill the bytes two digits each, in order and in either case: "00" goes to
  // byte 0, "11" to byte 1 and "Ff" to byte 15.
  EXPECT_EQ(r.Levels[1].Reserved[0], 0x00);
  EXPECT_EQ(r.Levels[1].Reserved[1], 0x11);
  EXPECT_EQ(r.Levels[1].Reserved[15], 0xFF);
  // The row ".#=H-Th$GC" lists the tile characters in value order, so column t must hold tile
  // value t.
  for (int t = tlEmpty; t <= tlCavewright; ++t) EXPECT_EQ(r.Levels[1].Tiles[0][t], t);

  // Only level data survives formatting, so comments, blank lines, CRLF and trailing spaces are
  // lost and the levels must still compare equal.
  const TTextParseResult again = ParseTextLevels(FormatTextLevels(r.Levels));
  ASSERT_TRUE(again.Ok) << again.Error;
  EXPECT_EQ(again.Levels, r.Levels);
}

TEST(TextLevels, NameAndHintFollowTheLevelLine) {
  const std::string text =
      "level 1\nreserved 00000000000000000000000000000001\nname The Long Drop\n"
      "hint Dig where the floor is brown; the grey will not give.\n" +
      Rows(16) + "level\nhint Only a hint, no name\n" + Rows(16) + "level\n" + Rows(16) +
      "level\nname Caf\xc3\xa9 \xe2\x80\x94 forty characters long, exactly!!!\n" + Rows(16);
  const TTextParseResult r = ParseTextLevels(text);
  ASSERT_TRUE(r.Ok) << r.Error;
  // Texts gets one entry per level, also for levels that have neither a name nor a hint.
  ASSERT_EQ(r.Texts.size(), 4u);
  EXPECT_EQ(r.Texts[0].Name, "The Long Drop");
  EXPECT_EQ(r.Texts[0].Hint, "Dig where the floor is brown; the grey will not give.");
  EXPECT_EQ(r.Levels[0].Reserved[15], 1);
  EXPECT_EQ(r.Texts[1], (TLevelText{"", "Only a hint, no name"}));
  EXPECT_TRUE(r.Texts[2].Empty());
  // The name is 40 characters, but é takes 2 bytes and the dash takes 3, so 38 + 2 + 3 = 43 bytes.
  // The limit of 40 therefore counts characters, not bytes.
  EXPECT_EQ(r.Texts[3].Name.size(), 43u);  // 40 characters, two of them wide

  // Passing the texts makes the formatter write the name and hint lines back, so they survive the
  // round trip.
  const TTextParseResult again = ParseTextLevels(FormatTextLevels(r.Levels, r.Texts));
  ASSERT_TRUE(again.Ok) << again.Error;
  EXPECT_EQ(again.Levels, r.Levels);
  EXPECT_EQ(again.Texts, r.Texts);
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
      {"level\n" + Rows(2) + "C.........................$o\n" + Rows(13),
       "line 4: tile 'o' in column 28 exists only during play"},
      {"level\n" + Rows(1) + "C.....X...................$=\n" + Rows(14), "line 3: unknown tile 'X' in column 7"},
      {"level\n" + Rows(7) + "\n" + Rows(9), "line 9: row 8 has 0 tiles"},
      {"level\n" + good + "stray\n", "line 18: unexpected text"},
      {"level\n" + good + "\nlevel 1\n" + Rows(10), "line 30: level ends after 10 rows, expected 16"},
      {"level\nname " + std::string(41, 'x') + "\n" + good, "line 2: name must be one line of at most 40"},
      {"level\nname A\nname B\n" + good, "line 3: a second name line"},
      {"level\nname\n" + good, "line 2: name needs a text"},
      {"level\nhint a\tb\n" + good, "line 2: hint must be one line"},
      {"level\nname \xff\xfe\n" + good, "line 2: name must be one line"},
      {"level\nname A\n" + Rows(1) + "hint too late\n" + Rows(15), "line 4: row 2 has 13 tiles"},
      {"level\n" + good + "name after the rows\n", "line 18: unexpected text"},
  };
  for (const auto& c : cases) {
    const TTextParseResult r = ParseTextLevels(c.text);
    EXPECT_FALSE(r.Ok) << c.error;
    // A failed parse gives back no levels at all, not even the ones before the bad line.
    EXPECT_TRUE(r.Levels.empty()) << c.error;
    // rfind(error, 0) == 0 only checks that the message starts with the wanted text, so the rest
    // of the message may differ.
    EXPECT_EQ(r.Error.rfind(c.error, 0), 0u) << "got: " << r.Error << "\nwanted: " << c.error;
  }
}

}  // namespace
