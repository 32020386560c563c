/*
 * Keeps, reads and rewrites the best-times file. DecodeBestTimes and EncodeBestTimes convert
 * between the file text and a TBestTimes map plus its unreadable lines. OfferBestTime holds the
 * file lock across the read, the comparison and the write. RecordLevelTime calls it at a level's
 * end and fills the shared LevelTimeNote for the play window.
 */
#include "engine/BestTimes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/CommandLine.h"
#include "engine/FileLock.h"
#include "engine/FileWrite.h"
#include "engine/Global.h"
#include "engine/FileRead.h"
#include "engine/Levels.h"
#include "engine/Options.h"

TLevelTimeNote LevelTimeNote;

namespace {
constexpr const char* kHeader = "# Cavewright best times: map set, level, frames, speed (tab-separated)";

// Every tab starts a new field. "a\t\tb" gives three fields with an empty middle one, and a
// trailing tab gives an empty last field; ParseTime rejects both, by field count or by number.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t at = 0;;) {
    const size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
    if (tab == std::string_view::npos) return fields;
    at = tab + 1;
  }
}

// The outputs may be partly written on false, and the caller then keeps the whole line instead of
// using them.
bool ParseTime(std::string_view line, std::string& set, std::int32_t& level, TBestTime& time) {
  const std::vector<std::string_view> f = SplitTabs(line);
  if (f.size() != 4) return false;
  set = std::string(f[0]);
  if (!IsSafeMapSetName(set)) return false;
  // An empty or signed field fails ParseWholeNumber, so a line like that is kept unchanged rather
  // than read as a time.
  const auto l = ParseWholeNumber(f[1], 1, kMaxSetLevels);
  const auto frames = ParseWholeNumber(f[2], 1, INT32_MAX);
  const auto speed = ParseWholeNumber(f[3], 1, 5);
  if (!l || !frames || !speed) return false;
  level = static_cast<std::int32_t>(*l);
  time.Frames = static_cast<std::int32_t>(*frames);
  time.Speed = static_cast<std::int32_t>(*speed);
  return true;
}

std::string Lower(std::string s) {
  // Each byte goes through unsigned char, so bytes above 127 never reach tolower as negative
  // values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
}  // namespace

std::int64_t PlayMs(const TBestTime& time) {
  // Example: 600 frames at a 50 ms interval give 30000 ms. The product is formed in 64 bits.
  return static_cast<std::int64_t>(time.Frames) * SpeedIntervalMs(time.Speed);
}

bool BetterTime(const TBestTime& a, const TBestTime& b) {
  const std::int64_t ma = PlayMs(a), mb = PlayMs(b);
  // Example: 600 frames at 50 ms and 500 frames at 60 ms both take 30000 ms, so the 500-frame time
  // is the better one.
  return ma != mb ? ma < mb : a.Frames < b.Frames;
}

std::string FormatPlayTime(std::int64_t ms) {
  // Negative input counts as zero, and the division drops the remainder, so 41999 ms shows as
  // 0:41.
  const std::int64_t s = std::max<std::int64_t>(ms, 0) / 1000;
  char text[32];
  // Under an hour the minutes are not padded (12:05). From 3600 s on, the hours lead: 3723 s gives
  // 1:02:03.
  if (s < 3600) std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(s / 60), static_cast<int>(s % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(s / 3600), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
  return text;
}

const TBestTime* TBestTimes::Find(const std::string& set, std::int32_t level) const {
  // The lookup uses the exact stored name, so sets whose names differ only in case are separate
  // entries.
  const auto it = Times.find({set, level});
  return it == Times.end() ? nullptr : &it->second;
}

TBestTimes DecodeBestTimes(std::string_view bytes) {
  TBestTimes out;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    // A last line without a newline is still read, and at then moves past the end, which stops the
    // loop.
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view raw = bytes.substr(at, end - at);
    at = end + 1;
    std::string_view line = raw;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The header and blank lines are dropped, not kept, because EncodeBestTimes always writes a
    // fresh header.
    if (line.empty() || line == kHeader) continue;
    std::string set;
    std::int32_t level = 0;
    TBestTime time;
    if (!ParseTime(line, set, level, time)) {
      out.Kept.emplace_back(line);
      continue;
    }
    auto [it, added] = out.Times.try_emplace({set, level}, time);
    // For a repeated set and level the better time wins. At an exact tie the first line read
    // stays.
    if (!added && BetterTime(time, it->second)) it->second = time;
  }
  return out;
}

std::string EncodeBestTimes(const TBestTimes& times) {
  std::vector<const std::pair<const std::pair<std::string, std::int32_t>, TBestTime>*> order;
  for (const auto& entry : times.Times) order.push_back(&entry);
  // Sets are ordered case-insensitively first, then by exact bytes, then by level. The map's own
  // order would be "Beta", "alpha", "beta"; this sort gives "alpha", "Beta", "beta".
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    const std::string la = Lower(a->first.first), lb = Lower(b->first.first);
    if (la != lb) return la < lb;
    if (a->first.first != b->first.first) return a->first.first < b->first.first;
    return a->first.second < b->first.second;
  });
  std::string out = std::string(kHeader) + "\n";
  for (const auto* e : order)
    out += e->first.first + "\t" + std::to_string(e->first.second) + "\t" + std::to_string(e->second.Frames) + "\t" +
           std::to_string(e->second.Speed) + "\n";
  // Unreadable lines follow the times in their earlier order, so every rewrite moves them to the
  // end of the file.
  for (const std::string& line : times.Kept) out += line + "\n";
  return out;
}

std::string BestTimesFilePath() { return DataFolders.Options + "BestTimes.txt"; }

namespace {
// Missing: no times, and true.
bool ReadTimes(const std::string& path, TBestTimes& times, std::string& error) {
  // Cleared first, so a missing or failed read never leaves older times in the output.
  times = {};
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and goes on to
  // ReadFileBytes. A status that cannot be read counts as missing.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
  std::string bytes;
  const TFileRead read = ReadFileBytes(path, bytes, kMaxBestTimesBytes, "the best times file");
  if (!read) {
    error = read.Error;
    return false;
  }
  times = DecodeBestTimes(bytes);
  return true;
}
}  // namespace

bool LoadBestTimes(TBestTimes& times, std::string& error) { return ReadTimes(BestTimesFilePath(), times, error); }

TBestTimeResult OfferBestTime(const std::string& set, std::int32_t level, const TBestTime& time) {
  TBestTimeResult result;
  const std::string path = BestTimesFilePath();
  // The lock stays held until this function returns. Two games finishing at once therefore cannot
  // overwrite each other's times.
  TFileLock lock(path);
  if (!lock) {
    result.Error = lock.Error();
    return result;
  }
  TBestTimes times;
  // An unreadable file returns here before any write, with Ok still false.
  if (!ReadTimes(path, times, result.Error)) return result;
  const TBestTime* stored = times.Find(set, level);
  if (stored) {
    result.HadBest = true;
    result.Before = *stored;
  }
  // At a tie BetterTime is false, so an equal time keeps the stored one and skips the write.
  result.NewBest = !stored || BetterTime(time, *stored);
  result.Best = result.NewBest ? time : *stored;
  if (result.NewBest) {
    times.Times[{set, level}] = time;
    // The whole map is encoded again, kept lines included, and the file is replaced.
    const TWriteResult written = WriteFileReplacing(path, EncodeBestTimes(times));
    if (!written) {
      result.Error = written.Error;
      return result;
    }
  }
  // Ok is also set when the offered time was not better and nothing was written.
  result.Ok = true;
  return result;
}

std::string LevelTimeText(std::int32_t level, const TBestTime& time, const TBestTimeResult& result) {
  char number[16];
  // %3.3d pads to three digits, so level 12 prints as 012.
  std::snprintf(number, sizeof number, "%3.3d", static_cast<int>(level));
  std::string text = std::string("Level ") + number + " in " + FormatPlayTime(PlayMs(time));
  if (!result.Ok) return text + " - the best time cannot be stored";
  return text + " - best " + FormatPlayTime(PlayMs(result.Best));
}

void RecordLevelTime() {
  // Cleared first, so an early return leaves no note from the previous level.
  LevelTimeNote = {};
  // Only the game keeps times: the tools (the simulator, the solver, the
  // soak), which set no player's folder, play levels without a player.
  if (DataFolders.Options.empty() || Game.Demo || Game.LevelFrames <= 0 || !IsSafeMapSetName(Game.MapSetName)) return;
  const std::int32_t level = Game.Level - Game.LevelOffset;
  // The speed is clamped to 1..5, the range ParseTime accepts, so the stored line always reads
  // back as a time.
  const TBestTime time{Game.LevelFrames, std::clamp<std::int32_t>(Game.Options.Speed, 1, 5)};
  const TBestTimeResult result = OfferBestTime(Game.MapSetName, level, time);
  LevelTimeNote.Show = true;
  LevelTimeNote.Text = LevelTimeText(level, time, result);
  // Said in the note, not in a box over the game: the reason goes to the
  // error stream for whoever looks after the folder.
  if (!result.Ok) std::fprintf(stderr, "cavewright: the best time cannot be stored. %s\n", result.Error.c_str());
}
