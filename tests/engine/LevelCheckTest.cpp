// The level checker: the designer's rules, and reachability by the hero's own
// moves with the guards ignored (runs, climbs, bars, falls, digs, trap doors,
// hidden ladders), from short text levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LevelCheck.h"
#include "engine/TextLevels.h"

namespace {

// Rows of text; the rest of the 16 rows are solid floor.
TTileGrid Grid(const std::vector<std::string>& rows) {
  TTileGrid t;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const char ch = r < static_cast<int>(rows.size()) && c < static_cast<int>(rows[r].size()) ? rows[r][c] : '=';
      t[r][c] = static_cast<std::uint8_t>(TileFromChar(ch));
    }
  return t;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : "; ") + x;
  return s;
}

struct TCase {
  const char* Name;
  std::vector<std::string> Rows;
  const char* Errors;  // "" when the level is ok
};

TEST(LevelCheck, ReachabilityByTheHerosMoves) {
  const std::vector<TCase> cases = {
      {"ladder up, chest on the floor",
       {"...H........................", "...H........................", ".C.H..$.....................",
        "============================"},
       ""},
      {"chest sealed in a box of solid floor",
       {"...H........................", "...H.....===................", ".C.H.....=$=................",
        "============================"},
       "the chest at row 3 column 11 cannot be reached"},
      {"a box of brick: dig in from above, out through its floor",
       {"...H........................", "...H=====####===============", ".C.H.....#$.#...............",
        "===H=======#================", "...H........................"},
       ""},
      {"chest over a gap, run into from the side: not taken",
       {"...H........................", "...H........................", ".C.H.$......................",
        "=====.======================", "............................"},
       "the chest at row 3 column 6 cannot be reached"},
      {"the same chest under a bar: let go above it and fall through it",
       {"...H........................", "...H--......................", ".C.H.$......................",
        "====H.======================", "....H......................."},
       ""},
      {"a trap door drops the hero to the chest",
       {"...H....H...................", "...H....H...................", ".C.H....H...................",
        "======T=H===================", "......$.H..................."},
       ""},
      {"the pit's way out is a hidden ladder",
       {"h...........................", "h...........................", "h.C.........................",
        "h=====..====================", "h.....$.....................", "============================"},
       ""},
      {"a pit with no way out",
       {"H...........................", "H...........................", "H..C........................",
        "==.===..====================", ".=....$.....................", "============================"},
       "no way to the top row from the chest at row 5 column 7"},
      {"no chest: the hidden ladders are there from the start",
       {".h..........................", ".h..........................", ".hC.........................",
        "============================"},
       ""},
  };
  for (const TCase& c : cases) {
    const TLevelCheck r = CheckLevel(Grid(c.Rows));
    EXPECT_EQ(Joined(r.Errors), c.Errors) << c.Name;
    EXPECT_EQ(r.Ok(), std::string(c.Errors).empty()) << c.Name;
  }
}

TEST(LevelCheck, DesignerRulesAndWarnings) {
  // No hero: named, and nothing is searched from nowhere.
  TLevelCheck r = CheckLevel(Grid({"H.........", "H.........", "H....$....G"}));
  EXPECT_EQ(Joined(r.Errors), "no Cavewright");
  EXPECT_TRUE(r.Warnings.empty());

  r = CheckLevel(Grid({"..........", "..........", "C..C..GGGGGG"}));
  EXPECT_EQ(Joined(r.Errors),
            "2 Cavewrights (there must be one); 6 guards (at most five); "
            "no ladder or hidden ladder in the two top rows");

  // A ladder in row 2 does not count (and a broken rule is not also
  // reported as a missing way up); warnings for no guards and no chest.
  r = CheckLevel(Grid({"..........", "..........", "C.H......."}));
  EXPECT_EQ(Joined(r.Errors), "no ladder or hidden ladder in the two top rows");
  EXPECT_EQ(Joined(r.Warnings), "no guards; no chest");
}

// Warnings of what makes a level weaker than it looks; the base level is a
// ladder up from the hero's floor, and each case changes a few rows.
TEST(LevelCheck, WarnsOfPennedGuardsPropsOutOfReachAndSealedAreas) {
  const std::vector<TCase> cases = {
      {"guard walled in by solid floor",
       {"...H........................", "...H........................", ".C.H......=.................",
        "==========G================="},
       "the guard at row 4 column 11 can never leave its cell"},
      {"the same guard under a bar: the hero drops in on it, but it still never moves",
       {"...H........................", "...H........................", ".C.H-------.................",
        "==========G================="},
       "the guard at row 4 column 11 can never leave its cell"},
      {"the same guard between bricks the hero can dig: freed",
       {"...H........................", "...H........................", ".C.H......=.................",
        "=========#G#================"},
       ""},
      {"guard pacing a closed pocket",
       {"...H........................", "...H........................", ".C.H.....===................",
        "=========.G.================"},
       "the guard at row 4 column 11 is shut in where the hero can never meet it"},
      {"guard on the hero's floor",
       {"...H........................", "...H........................", ".C.H.......G................"},
       ""},
      {"a bar off the ladder's side is reached, one over the void is not",
       {"...H............----........", "...H-------.................", ".C.H........................"},
       "the bar at row 1 column 17 can never be reached"},
      {"a hidden ladder shown after the chest is reached; one in mid-air is not",
       {"...H....h..................h", "...H....h..................h", ".C.H......$................h"},
       "the hidden ladder at row 1 column 9 can never be reached"},
      {"a sealed box under the floor; the air above the floor is not sealed",
       {"...H........................", "...H........................", ".C.H........................",
        "============================", "==........=================="},
       "a sealed empty area of 8 cells at row 5 column 3"},
      {"a box under brick: the hero digs in",
       {"...H........................", "...H........................", ".C.H........................",
        "=====#======================", "==........=================="},
       ""},
      {"two cells sealed are too few to tell",
       {"...H........................", "...H........................", ".C.H........................",
        "============================", "==..========================"},
       ""},
  };
  for (const TCase& c : cases) {
    const TTileGrid t = Grid(c.Rows);
    EXPECT_EQ(Joined(PlayabilityWarnings(t)), c.Errors) << c.Name;
    // Never a reason to fail the level: the checker lists them as warnings.
    const TLevelCheck r = CheckLevel(t);
    EXPECT_TRUE(r.Ok()) << c.Name << ": " << Joined(r.Errors);
    if (*c.Errors) {
      EXPECT_NE(Joined(r.Warnings).find(c.Errors), std::string::npos) << c.Name;
    }
  }
}

TEST(LevelCheck, DistancesCountFramesAndDigs) {
  const TTileGrid t =
      Grid({"...H........................", "...H........................", ".C.H......$.................",
            "########################====", "...$........................"});
  const TDistanceGrid d = DistanceToGoal(t);
  EXPECT_EQ(d[2][10], 0);
  EXPECT_EQ(d[2][7], 3 * 6);  // three cells of running
  // The chest under the brick is nearer by a dig than the one on top.
  TTileGrid lower{};
  lower[4][3] = 1;
  const TDistanceGrid e = HeroDistances(t, lower);
  EXPECT_LT(e[2][2], kUnreachable);
  EXPECT_EQ(e[15][0], kUnreachable);  // inside the solid floor
}

}  // namespace
