// The high-score table of a map set: ten entries kept best first in one
// 400-byte file, "High Scores/<set>.ten" in the program folder, and the
// rule that enters a finished game. Dates are days since 30 December 1899
// with the time of day as the fraction, in local time.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int kHighScoreEntries = 10;
constexpr int kHighScoreEntrySize = 40;
constexpr int kHighScoreFileSize = kHighScoreEntries * kHighScoreEntrySize;  // 400
constexpr int kHighScoreNameMax = 20;

struct THighScoreEntry {
  // The name as stored: a length and 20 character bytes, of which the
  // first NameLength are the name (the rest are kept as they were read).
  std::uint8_t NameLength = 0;
  std::array<char, kHighScoreNameMax> NameChars{};
  std::array<std::uint8_t, 3> Filler{};
  std::int32_t Score = 0;
  std::int32_t Level = 0;  // 0: an empty entry
  double Date = 0;

  std::string Name() const { return std::string(NameChars.data(), NameLength); }
  // Cuts the name to 20 characters.
  void SetName(const std::string& name);
};

// Entries 1..10 are HighScores[0..9].
using THighScoreTable = std::array<THighScoreEntry, kHighScoreEntries>;

// The table of the current map set, refreshed from its file before each use.
extern THighScoreTable HighScores;
// The place the last finished game was entered at (0: none), and the name
// typed for it.
extern int NewHighScoreRank;
extern std::string NewHighScoreName;

// Field-by-field little-endian encoding of the 400-byte table. A length
// byte above 20 is read as 20.
std::array<std::uint8_t, kHighScoreFileSize> EncodeHighScores(const THighScoreTable& table);
THighScoreTable DecodeHighScores(const std::uint8_t* bytes);

// DataFolders.Options + "High Scores/" + Game.MapSetName + ".ten"; empty when the
// set name could leave the folder.
std::string HighScoreFileName();
// Reads the current set's table into HighScores. A missing or short file
// gives an empty table, written anew; throws EInOutError when that write
// fails. A file that is there but cannot be read gives an empty table and
// throws EInOutError naming the file and the reason; it is not written over.
void LoadHighScores();
// Writes HighScores whole (exactly 400 bytes) beside the old file and
// renames it over; throws EInOutError naming the file and the reason.
void SaveHighScores();
// Empties every entry and saves.
void ClearHighScores();
// Enters the finished game (Game.Level, Game.Score plus what is pending)
// into the table as it stands on disk, under the file's lock, and saves:
// returns its place 1..10, or 0 when it beats no entry (the file is then
// left untouched). The entry is remembered for NameHighScore.
int EnterHighScore();
// Gives the entry the last EnterHighScore made its name, in the table as it
// stands on disk (another copy may have entered games since, moving it),
// and saves; HighScores then holds the table. False when the entry has left
// the table meanwhile. Throws EInOutError as SaveHighScores does.
bool NameHighScore(const std::string& name);
// The rule EnterHighScore applies to the table: a game enters before the
// first entry it beats (a higher level, or the same level and a higher
// score) as "Unknown" with this date, the entries after it moving down one
// and the last dropping out. Returns its place 1..10, or 0 (table unchanged).
int PlaceHighScore(THighScoreTable& table, std::int32_t level, std::int32_t score, double date);

// ---- dates ------------------------------------------------------------------
// Days since 30 December 1899 plus the fraction of the day elapsed.
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);
// The calendar date of a stored date; false when it is not a finite number
// or lies outside the years 1 to 9999.
bool DecodeDate(double date, int& year, int& month, int& day);
// The present local date and time.
double NowAsDateTime();
// "d-mmm-yyyy" with the locale's abbreviated month name ("24-Nov-2002");
// empty for a date DecodeDate refuses.
std::string FormatHighScoreDate(double date);
