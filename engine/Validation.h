// The checks a level must pass before the designer stores it: exactly one
// Cavewright, at most five guards, a ladder or hidden ladder in the two top
// rows; and the report lines the designer's report window shows. Tile codes
// only: whether the chests or the ladders can be reached is not looked at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Global.h"

// The number of cells equal to `code` in rows 0 .. rows - 1, all columns.
int CountTiles(const TTileGrid& tiles, std::uint8_t code, int rows);

// The four counts the report is built from.
struct TValidationCounts {
  std::int32_t CavewrightTiles = 0;
  std::int32_t GuardTiles = 0;
  std::int32_t TopLadderTiles = 0;  // ladders and hidden ladders in rows 0 and 1
  std::int32_t TreasureTiles = 0;
  bool operator==(const TValidationCounts&) const = default;
};

TValidationCounts CountForValidation(const TTileGrid& tiles);
// True when a level with these counts may be saved.
bool LevelIsValid(const TValidationCounts& counts);
// True when the report must be shown: an error, or no treasure chest.
bool LevelNeedsReport(const TValidationCounts& counts);
// The report's lines, in order: errors, warnings, the findings (what a
// look at the level's reachability found, shown as warnings that never
// block a save), and when there was an error a line holding one blank and
// the closing line.
// A finding as a line of the report: "Warning: The chest at ... reached."
std::string FindingLine(std::string finding);
std::vector<std::string> BuildReport(const TValidationCounts& counts, const std::vector<std::string>& findings = {});
