// The text form of level map sets used for shipped levels, test fixtures and
// the cavewright-levels tool: one character per tile, 16 lines of 28.
#pragma once

#include <string>
#include <vector>

#include "engine/Global.h"

char TileChar(std::uint8_t tile);          // '?' for codes above 11
int TileFromChar(char c);                   // -1 for an unknown character

struct TTextParseResult {
  bool Ok = false;
  std::vector<TLevelMap> Levels;
  std::string Error;  // "line N: ..." when !Ok
};

TTextParseResult ParseTextLevels(const std::string& text);
std::string FormatTextLevels(const std::vector<TLevelMap>& levels);
// One level's 16 rows without header, for tests and traces.
std::string FormatTiles(const TTileGrid& tiles);
