// The text form of level map sets used for shipped levels, test fixtures and
// the cavewright-levels tool: one character per tile, 16 lines of 28.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Global.h"

// The largest text set read: one of the most levels a set holds, with
// generous room for comments.
constexpr std::uintmax_t kMaxTextSetBytes = 16u * 1024 * 1024;

char TileChar(std::uint8_t tile);  // '?' for codes above 11
int TileFromChar(char c);          // -1 for an unknown character

// A level's name and one-line hint: text fields of the text form that the
// set file has no room for (they travel in the set's names file,
// engine/LevelNames.h). Empty when the level has none.
struct TLevelText {
  std::string Name;  // at most kLevelNameMax characters
  std::string Hint;  // at most kLevelHintMax characters
  bool Empty() const { return Name.empty() && Hint.empty(); }
  bool operator==(const TLevelText&) const = default;
};
constexpr std::size_t kLevelNameMax = 40;
constexpr std::size_t kLevelHintMax = 200;
// Whether s is usable as a name or hint of at most max characters: UTF-8,
// no control characters (tabs included), not starting or ending in a space.
bool IsLevelTextField(const std::string& s, std::size_t max);

struct TTextParseResult {
  bool Ok = false;
  std::vector<TLevelMap> Levels;
  std::vector<TLevelText> Texts;  // one per level
  std::string Error;              // "line N: ..." when !Ok
};

TTextParseResult ParseTextLevels(const std::string& text);
// Texts (when given) are written as the levels' name and hint lines.
std::string FormatTextLevels(const std::vector<TLevelMap>& levels, const std::vector<TLevelText>& texts = {});
// One level's 16 rows without header, for tests and traces.
std::string FormatTiles(const TTileGrid& tiles);
