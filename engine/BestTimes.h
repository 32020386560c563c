// The player's best times: for each level of each map set, the shortest
// time in which he completed it and the speed he played it at. Kept in
// "BestTimes.txt" in his data folder (DataFolders.Options), a text file of one
// line per level:
//
//   <map set name> TAB <level> TAB <frames> TAB <speed>
//
// Time is counted in game frames from the level's first move to its
// completion, so it is exact and the same on every machine; it is shown as
// the seconds of play those frames took at the speed played. A line that
// cannot be read is kept as it stands and written back unchanged, so that
// nothing a newer or older game stored is lost.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr std::uintmax_t kMaxBestTimesBytes = 1u << 20;  // 1 MB: thousands of levels

struct TBestTime {
  std::int32_t Frames = 0;
  std::int32_t Speed = 3;  // 1..5
  bool operator==(const TBestTime&) const = default;
};

// Milliseconds of play: the frames at the speed's frame interval.
std::int64_t PlayMs(const TBestTime& time);
// Better: less play time; at equal time, fewer frames.
bool BetterTime(const TBestTime& a, const TBestTime& b);
// "0:41", "12:05", "1:02:03": whole seconds of play, cut down.
std::string FormatPlayTime(std::int64_t ms);

struct TBestTimes {
  // By map set name (as stored) and level number in the set.
  std::map<std::pair<std::string, std::int32_t>, TBestTime> Times;
  // Lines that could not be read, in file order, written back as they were.
  std::vector<std::string> Kept;

  const TBestTime* Find(const std::string& set, std::int32_t level) const;
};

// The file's bytes read line by line: a line is a time when its set name is
// usable, its level 1..999, its frames 1..2^31-1 and its speed 1..5; a
// repeated level keeps the better time; anything else but blank lines and
// the header is kept as it stands.
TBestTimes DecodeBestTimes(std::string_view bytes);
// A header line, the times ordered by set and level, then the kept lines.
std::string EncodeBestTimes(const TBestTimes& times);

std::string BestTimesFilePath();
// The file into `times`; a missing file gives none. False, with the file
// and the reason in `error`, for one that is there but cannot be read (or
// is larger than kMaxBestTimesBytes).
bool LoadBestTimes(TBestTimes& times, std::string& error);

struct TBestTimeResult {
  bool Ok = false;       // the file holds the better of the two afterwards
  bool HadBest = false;  // a time was stored before
  TBestTime Before;      // ... and it was this one
  TBestTime Best;        // the best time now
  bool NewBest = false;  // this time is the best now
  std::string Error;     // why the file could not be read or written
};

// Offers a completion time under the file's lock: the file is read as it
// stands (another copy of the game may have stored times meanwhile), the
// better of the stored and the offered time is kept, and the file is
// written back only when it changed. A file that cannot be read is never
// written over.
TBestTimeResult OfferBestTime(const std::string& set, std::int32_t level, const TBestTime& time);

// What the play window shows when a level has been completed: "Level 012
// in 0:41 - best 0:37", until the next level's first move.
struct TLevelTimeNote {
  bool Show = false;
  std::string Text;
};
extern TLevelTimeNote LevelTimeNote;
std::string LevelTimeText(std::int32_t level, const TBestTime& time, const TBestTimeResult& result);

// The end of a completed level of the game in play (not a demo, and only
// with a player's folder set: the tools keep no times): its time
// offered to the file and the note set. A file that cannot be read or
// written is said in the note (the reason on stderr); the game goes on.
void RecordLevelTime();
