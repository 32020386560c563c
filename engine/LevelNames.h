// A set's level names and hints, kept beside its set file as "<set>.names"
// (the 468-byte level record has no room for them). One line per level, in
// the set's order: the name, then optionally a tab and the hint; an empty
// line is a level without either. The file is read leniently: a missing,
// short or garbled file only means no name for the levels it does not
// properly cover, never an error. Names are data; they never become part of
// a path.
//
// The names file and its set are one record: both are changed only under
// the set's lock (SetLockPath, engine/Levels.h) through engine/SetChanges.h.
// A change keeps every line it does not mean to change byte for byte, a
// line the game cannot show included.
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

// ---- the file line by line, as stored --------------------------------------
// The lines of a names file's contents, without their '\n' (a '\r' before it
// stays part of the line); no trailing empty lines.
std::vector<std::string> SplitNameLines(const std::string& text);
// The contents for these lines: each followed by '\n', trailing empty lines
// dropped (so no line at all gives an empty string).
std::string JoinNameLines(const std::vector<std::string>& lines);
// The name and hint a stored line gives; empty for a line the game cannot
// show.
TLevelText ParseNameLine(const std::string& line);
// `line` with its name replaced by `name`: the rest of the line (the tab and
// the hint, readable or not) stays as stored.
std::string WithName(const std::string& line, const std::string& name);

// The names file beside a set file path: "X.lms" -> "X.names".
std::string NamesPathFor(const std::string& setFilePath);
// The names file of a set as the game reads it: the player's own, else the
// shipped one (see LevelFilePath); empty for an unsafe set name.
std::string LevelNamesPath(const std::string& setName);

// The set's names file as stored now; empty when there is none. False, with
// the file and the reason in *error, for a file that is there but cannot be
// read or is larger than a names file can be: such a file is never written
// over.
bool ReadNamesFile(const std::string& setName, std::string& text, std::string* error = nullptr);
// The set's texts; empty when it has no readable names file.
std::vector<TLevelText> ReadLevelNames(const std::string& setName);
// Level n's text (1-based); empty when it has none.
TLevelText ReadLevelText(const std::string& setName, int n);
// Writes the player's names file of the set whole and atomically with these
// lines; a set whose lines hold nothing has its names file removed. False
// with the reason in *error. The caller holds the set's lock.
bool WriteNameLinesHeld(const std::string& setName, const std::vector<std::string>& lines,
                        std::string* error = nullptr);
