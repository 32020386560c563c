/*
 * Counts the tiles the designer's checks depend on and turns those counts into a save decision and
 * the lines of the report window.
 */
#include "engine/Validation.h"

#include <algorithm>

int CountTiles(const TTileGrid& tiles, std::uint8_t code, int rows) {
  int count = 0;
  // rows is clamped to 0..kRows, so a negative count checks nothing and a larger one checks the
  // whole grid.
  for (int r = 0; r < std::clamp(rows, 0, kRows); ++r)
    for (int c = 0; c < kCols; ++c)
      if (tiles[r][c] == code) ++count;
  return count;
}

TValidationCounts CountForValidation(const TTileGrid& tiles) {
  TValidationCounts counts;
  counts.CavewrightTiles = CountTiles(tiles, tlCavewright, kRows);
  counts.GuardTiles = CountTiles(tiles, tlGuard, kRows);
  // Only rows 0 and 1 are counted, and plain and hidden ladders are added together.
  counts.TopLadderTiles = CountTiles(tiles, tlLadder, 2) + CountTiles(tiles, tlHiddenLadder, 2);
  counts.TreasureTiles = CountTiles(tiles, tlTreasure, kRows);
  return counts;
}

bool LevelIsValid(const TValidationCounts& counts) {
  return counts.CavewrightTiles == 1 && counts.GuardTiles >= 0 && counts.GuardTiles <= kMaxGuards &&
         counts.TopLadderTiles >= 1;
}

// A valid level with no chest still needs the report for its warning; zero guards alone does not
// make it needed.
bool LevelNeedsReport(const TValidationCounts& counts) { return !LevelIsValid(counts) || counts.TreasureTiles <= 0; }

std::string FindingLine(std::string finding) {
  // Only an ASCII lowercase first letter is raised. Example: "chest at 3,4 sealed" becomes
  // "Warning: Chest at 3,4 sealed.".
  if (!finding.empty() && finding[0] >= 'a' && finding[0] <= 'z')
    finding[0] = static_cast<char>(finding[0] - 'a' + 'A');
  return "Warning: " + finding + ".";
}

std::vector<std::string> BuildReport(const TValidationCounts& counts, const std::vector<std::string>& findings) {
  std::vector<std::string> lines;
  int errors = 0;
  auto error = [&](const char* text) {
    lines.emplace_back(text);
    ++errors;
  };
  // Each error line raises errors, which decides whether the closing lines are added.
  if (counts.CavewrightTiles != 1) error("ERROR: There must be ONE and ONLY ONE Cavewright.");
  if (counts.GuardTiles > kMaxGuards) error("ERROR: There must be no more than FIVE guards.");
  if (counts.TopLadderTiles < 1) error("ERROR: There must be at least ONE ladder leading to the top row.");
  if (counts.GuardTiles == 0) lines.emplace_back("Warning: You haven't placed any guards.");
  if (counts.TreasureTiles == 0) lines.emplace_back("Warning: There should be at least one treasure chest.");
  // A level may hold many sealed chests: the first few are named, the rest counted.
  constexpr size_t kShown = 3;
  for (size_t i = 0; i < findings.size() && i < kShown; ++i) lines.push_back(FindingLine(findings[i]));
  // Example: five findings give three finding lines and "Warning: ... and 2 more.".
  if (findings.size() > kShown)
    lines.push_back("Warning: ... and " + std::to_string(findings.size() - kShown) + " more.");
  if (errors > 0) {
    lines.emplace_back(" ");
    lines.emplace_back("ERRORS PREVENT THE LEVEL MAP FROM BEING SAVED!");
  }
  return lines;
}
