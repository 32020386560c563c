// A set's level names and hints, kept beside its set file as "<set>.names"
// (the 468-byte level record has no room for them). One line per level, in
// the set's order: the name, then optionally a tab and the hint; an empty
// line is a level without either. The file is read leniently: a missing,
// short or garbled file only means no name for the levels it does not
// properly cover, never an error. Names are data; they never become part of
// a path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/TextLevels.h"

// The largest names file read: a name and a long hint for each of the most
// levels a set holds. A larger file is not one of ours and gives no names.
constexpr std::uintmax_t kMaxNamesBytes = 1u << 20;

// The text of a names file for these levels (an empty string when no level
// has a name or hint).
std::string FormatLevelNames(const std::vector<TLevelText>& texts);
// The levels' texts from a names file's contents; a line that is not a
// usable name (too long, control characters, not UTF-8) gives an empty entry.
// Trailing empty entries are dropped.
std::vector<TLevelText> ParseLevelNames(const std::string& text);

// The names file beside a set file path: "X.lms" -> "X.names".
std::string NamesPathFor(const std::string& setFilePath);
// The names file of a set as the game reads it: the player's own, else the
// shipped one (see LevelFilePath); empty for an unsafe set name.
std::string LevelNamesPath(const std::string& setName);

// The set's texts; empty when it has no readable names file.
std::vector<TLevelText> ReadLevelNames(const std::string& setName);
// Level n's text (1-based); empty when it has none.
TLevelText ReadLevelText(const std::string& setName, int n);
// Writes the set's names file whole and atomically; a set without any name
// or hint has its names file removed. False with the reason in *error.
bool WriteLevelNames(const std::string& setName, const std::vector<TLevelText>& texts, std::string* error = nullptr);
