/*
 * Keeps each map set's table of ten best games in a 400-byte file of ten 40-byte entries, each
 * holding a length byte, 20 name bytes, 3 filler bytes, score, level and date, with all numbers
 * little-endian. ReadTable and StoreTable are the only paths to the file. Every change takes the
 * file's TFileLock first, then re-reads the table from disk, applies the change and stores it, so
 * games entered meanwhile by another copy are kept. Dates are day counts measured from
 * DaysFromCivil(1899, 12, 30), with the time of day as the fraction.
 */
#include "engine/HighScores.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/Bytes.h"
#include "engine/Errors.h"
#include "engine/FileLock.h"
#include "engine/FileRead.h"
#include "engine/FileWrite.h"
#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/Options.h"

THighScoreTable HighScores{};
int NewHighScoreRank = 0;
std::string NewHighScoreName;

namespace {
// Offsets inside one entry: the length byte is at 0, the 20 name bytes are at 1, and the filler
// starts at 1 + 20 = 21. The date's 8 bytes at 32 end at 40, the entry size.
constexpr int kNameOffset = 1;
constexpr int kFillerOffset = 21;
constexpr int kScoreOffset = 24;
constexpr int kLevelOffset = 28;
constexpr int kDateOffset = 32;

// Writes the double's IEEE bit pattern low byte first, so the file's layout does not depend on the
// host's byte order; GetDouble reverses it.
void PutDouble(std::uint8_t* at, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

double GetDouble(const std::uint8_t* at) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(at[i]) << (8 * i);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Days from 1 March of year 0 style civil counting (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// Inverse of DaysFromCivil: mp counts months from March (0) to February (11), so January and
// February move the year up by one.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Subtracting this count makes 30 December 1899 day 0, the origin the stored dates use.
const std::int64_t kEpoch = DaysFromCivil(1899, 12, 30);
const std::int64_t kFirstDay = DaysFromCivil(1, 1, 1) - kEpoch;      // -693593
const std::int64_t kLastDay = DaysFromCivil(9999, 12, 31) - kEpoch;  // 2958465

// Expects month 1..12, which CivilFromDays always yields. The locale is built once from the
// environment's time settings, with the C locale as a fallback. The English names are used when no
// locale exists or it gives an empty name.
std::string MonthAbbreviation(int month) {
  // The user's locale for dates, without changing the program's own locale.
  static const locale_t userLocale = [] {
    locale_t l = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  if (userLocale) {
    const char* name = nl_langinfo_l(static_cast<nl_item>(ABMON_1 + month - 1), userLocale);
    if (name && *name) return name;
  }
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return kMonths[month - 1];
}

[[noreturn]] void ThrowWriteError(const std::string& reason) {
  throw EInOutError("The high scores cannot be saved. " + reason);
}
}  // namespace

// Only the first n bytes are overwritten; later bytes keep what was there. Writing "Unknown" over
// a 12-character name leaves bytes 7..11 in place, hidden by NameLength 7, and EncodeHighScores
// writes them out.
void THighScoreEntry::SetName(const std::string& name) {
  const size_t n = std::min(name.size(), static_cast<size_t>(kHighScoreNameMax));
  std::copy_n(name.begin(), n, NameChars.begin());
  NameLength = static_cast<std::uint8_t>(n);
}

// All 20 name bytes and the filler are written as held, so a decoded table encodes back to the
// same bytes unless a length byte above 20 was clamped.
std::array<std::uint8_t, kHighScoreFileSize> EncodeHighScores(const THighScoreTable& table) {
  std::array<std::uint8_t, kHighScoreFileSize> bytes{};
  for (int k = 0; k < kHighScoreEntries; ++k) {
    const THighScoreEntry& e = table[static_cast<size_t>(k)];
    std::uint8_t* at = bytes.data() + k * kHighScoreEntrySize;
    at[0] = std::min<std::uint8_t>(e.NameLength, kHighScoreNameMax);
    std::memcpy(at + kNameOffset, e.NameChars.data(), kHighScoreNameMax);
    std::memcpy(at + kFillerOffset, e.Filler.data(), e.Filler.size());
    PutInt32(at + kScoreOffset, e.Score);
    PutInt32(at + kLevelOffset, e.Level);
    PutDouble(at + kDateOffset, e.Date);
  }
  return bytes;
}

// bytes must hold at least kHighScoreFileSize bytes; nothing is checked here.
THighScoreTable DecodeHighScores(const std::uint8_t* bytes) {
  THighScoreTable table{};
  for (int k = 0; k < kHighScoreEntries; ++k) {
    THighScoreEntry& e = table[static_cast<size_t>(k)];
    const std::uint8_t* at = bytes + k * kHighScoreEntrySize;
    // A length beyond the 20 characters the entry holds is read as 20.
    e.NameLength = std::min<std::uint8_t>(at[0], kHighScoreNameMax);
    std::memcpy(e.NameChars.data(), at + kNameOffset, kHighScoreNameMax);
    std::memcpy(e.Filler.data(), at + kFillerOffset, e.Filler.size());
    e.Score = GetInt32(at + kScoreOffset);
    e.Level = GetInt32(at + kLevelOffset);
    e.Date = GetDouble(at + kDateOffset);
  }
  return table;
}

// An empty result is read as a missing file by ReadTable, and StoreTable refuses it with the set
// name in the message.
std::string HighScoreFileName() {
  if (!IsSafeMapSetName(Game.MapSetName)) return {};
  return DataFolders.Options + "High Scores/" + Game.MapSetName + ".ten";
}

namespace {
// Kept between EnterHighScore and NameHighScore so the entry can be found again after other games
// have moved it.
THighScoreEntry gEntered;  // the entry EnterHighScore made last

// The file's table into HighScores. True when it was read; false, with an
// empty table, for a file that is missing or short (to be written anew).
// Throws for a file that is there but cannot be read.
bool ReadTable(const std::string& path) {
  std::string bytes;
  // A longer file is read for its table, which is all of it the game uses.
  TFileRead read;
  if (path.empty()) read.Outcome = TReadOutcome::Missing;
  else read = ReadFileBytes(path, bytes, kHighScoreFileSize, "high-score file", TLongFile::ReadStart);
  const TReadOutcome outcome = read.Outcome;
  if (outcome == TReadOutcome::Read && bytes.size() >= static_cast<size_t>(kHighScoreFileSize)) {
    HighScores = DecodeHighScores(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    return true;
  }
  // Reset before the throw too, so a failed read never leaves the previous set's table in
  // HighScores.
  HighScores = THighScoreTable{};
  if (outcome == TReadOutcome::Failed)
    throw EInOutError("The high scores cannot be read. Cannot read " + path + ": " + read.Why);
  return false;
}

void StoreTable(const std::string& path) {
  if (path.empty()) ThrowWriteError("\"" + Game.MapSetName + "\" is not a valid map set name.");
  const auto bytes = EncodeHighScores(HighScores);
  const TWriteResult written =
      WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) ThrowWriteError(written.Error);
}

void ThrowIfBusy(const TFileLock& lock) {
  if (!lock) ThrowWriteError(lock.Error());
}
}  // namespace

// The first read takes no lock. Only a missing or short file takes the lock and is read again, and
// it is written only if it is still not readable then.
void LoadHighScores() {
  const std::string path = HighScoreFileName();
  if (ReadTable(path)) return;
  // Missing or short: an empty table, stored at once, unless another copy
  // has stored one meanwhile.
  TFileLock lock(path);
  ThrowIfBusy(lock);
  if (!ReadTable(path)) StoreTable(path);
}

void SaveHighScores() {
  const std::string path = HighScoreFileName();
  TFileLock lock(path);
  ThrowIfBusy(lock);
  StoreTable(path);
}

// Works on HighScores as it stands, without re-reading the file. Name bytes and filler are left;
// NameLength 0 hides the name.
void ClearHighScores() {
  const std::string path = HighScoreFileName();
  TFileLock lock(path);
  ThrowIfBusy(lock);
  for (THighScoreEntry& e : HighScores) {
    e.NameLength = 0;
    e.Score = 0;
    e.Level = 0;
    e.Date = 0;
  }
  StoreTable(path);
}

// The pending score is folded into Game.Score before ranking, so the entry counts it. A missing or
// short file is written even when the game ranks nowhere, so it then exists as a full table.
int EnterHighScore() {
  const std::string path = HighScoreFileName();
  TFileLock lock(path);
  ThrowIfBusy(lock);
  const bool read = ReadTable(path);
  AddCapped(Game.Score, Game.PendingScore);
  Game.PendingScore = 0;
  const int rank = PlaceHighScore(HighScores, Game.Level, Game.Score, NowAsDateTime());
  if (rank > 0 || !read) StoreTable(path);
  if (rank > 0) gEntered = HighScores[static_cast<size_t>(rank - 1)];
  return rank;
}

// The entry is matched by level, score, date and its current name, because its place may have
// changed. When two entries are equal in all of these, the first one is renamed. A missing file
// gives an empty table and so false.
bool NameHighScore(const std::string& name) {
  const std::string path = HighScoreFileName();
  TFileLock lock(path);
  ThrowIfBusy(lock);
  ReadTable(path);
  for (THighScoreEntry& e : HighScores) {
    if (e.Level == gEntered.Level && e.Score == gEntered.Score && e.Date == gEntered.Date &&
        e.Name() == gEntered.Name()) {
      e.SetName(name);
      StoreTable(path);
      gEntered = e;
      return true;
    }
  }
  return false;
}

// Ties go below the entry already there: level 3 with score 100 does not beat an existing level 3
// with 100. An empty entry has level 0 and score 0, so any game of level 1 or more beats it, and a
// level 0 game with score 0 beats none.
int PlaceHighScore(THighScoreTable& table, std::int32_t level, std::int32_t score, double date) {
  for (int k = 0; k < kHighScoreEntries; ++k) {
    const THighScoreEntry& e = table[static_cast<size_t>(k)];
    if (level > e.Level || (level == e.Level && score > e.Score)) {
      for (int j = kHighScoreEntries - 1; j > k; --j) table[static_cast<size_t>(j)] = table[static_cast<size_t>(j - 1)];
      THighScoreEntry& entry = table[static_cast<size_t>(k)];
      entry.SetName("Unknown");
      entry.Score = score;
      entry.Level = level;
      entry.Date = date;
      return k + 1;
    }
  }
  return 0;
}

// ---- dates ---------------------------------------------------------------------

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const std::int64_t days = DaysFromCivil(year, month, day) - kEpoch;
  const double seconds = hour * 3600.0 + minute * 60.0 + second + millisecond / 1000.0;
  return static_cast<double>(days) + seconds / 86400.0;
}

// trunc rounds toward zero, so -1.25 gives day -1, which is 29 December 1899.
bool DecodeDate(double date, int& year, int& month, int& day) {
  if (!std::isfinite(date)) return false;
  const double whole = std::trunc(date);  // the day, counted toward 30 Dec 1899
  if (whole < static_cast<double>(kFirstDay) || whole > static_cast<double>(kLastDay)) return false;
  CivilFromDays(static_cast<std::int64_t>(whole) + kEpoch, year, month, day);
  return true;
}

// The date and time fields come from the local time zone. The milliseconds are taken from the same
// clock reading, and a negative remainder from a clock set before 1970 becomes 0.
double NowAsDateTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec, ms < 0 ? 0 : ms);
}

// The day is not padded and the year has four digits: 1 March 2000 gives "1-Mar-2000" with the C
// locale.
std::string FormatHighScoreDate(double date) {
  int y = 0, m = 0, d = 0;
  if (!DecodeDate(date, y, m, d)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%d-%s-%04d", d, MonthAbbreviation(m).c_str(), y);
  return text;
}
