#include "engine/SetChanges.h"

#include <array>
#include <cstring>

#include "engine/Errors.h"
#include "engine/FileLock.h"
#include "engine/Host.h"
#include "engine/LevelNames.h"
#include "engine/Levels.h"

namespace {
// The same level: its reserved bytes and tiles as stored. The completion
// count is left out: a game played meanwhile does not make it another level.
bool SameLevel(const TLevelMap& a, const TLevelMap& b) {
  std::array<std::uint8_t, kLevelRecordSize> x{}, y{};
  EncodeLevel(a, x.data());
  EncodeLevel(b, y.data());
  return std::memcmp(x.data() + 4, y.data() + 4, kLevelRecordSize - 4) == 0;
}

std::string LineAt(const std::vector<std::string>& lines, int n) {
  return n >= 1 && static_cast<size_t>(n) <= lines.size() ? lines[static_cast<size_t>(n - 1)] : std::string();
}

// Sets line n, adding empty lines up to it; true when that changed anything.
bool SetLine(std::vector<std::string>& lines, int n, const std::string& line) {
  if (LineAt(lines, n) == line) return false;
  if (lines.size() < static_cast<size_t>(n)) lines.resize(static_cast<size_t>(n));
  lines[static_cast<size_t>(n - 1)] = line;
  return true;
}

std::string SetFileText(const std::string& setName) {
  const std::string path = LevelFilePath(setName);
  return path.empty() ? "\"" + setName + ".lms\"" : path;
}
}  // namespace

bool ReadLevelToEdit(const std::string& setName, int n, TLoadedLevel& loaded) {
  TLevelMap record = loaded.Record;
  if (!ReadLevel(setName, n, record)) return false;
  std::string names;
  ReadNamesFile(setName, names);
  loaded.Number = n;
  loaded.Record = record;
  loaded.NameLine = LineAt(SplitNameLines(names), n);
  return true;
}

TStoreResult StoreLevel(const std::string& setName, TLoadedLevel& loaded, const TLevelMap* level,
                        const std::string* name) {
  TStoreResult result;
  const bool inPlace = loaded.Number > 0;
  if (!inPlace && !level) return result;
  TFileLock lock(SetLockPath(setName));
  if (!lock) {
    Host().ShowMessage(lock.Error());
    return result;
  }
  // The names as they stand: a names file that cannot be read is never
  // written over, and cannot tell whether the level is still in its place.
  std::string names, why;
  if (!ReadNamesFile(setName, names, &why)) {
    Host().ShowMessage("The level could not be saved. " + why);
    return result;
  }
  std::vector<std::string> lines = SplitNameLines(names);
  int n = loaded.Number;
  std::string line;
  if (inPlace) {
    TLevelMap now;
    bool there = false;
    try {
      there = ReadLevel(setName, n, now);
    } catch (const EInOutError&) {
      there = false;  // the set file is gone or unreadable: the level is not in its place either
    }
    if (!there || !SameLevel(now, loaded.Record) || LineAt(lines, n) != loaded.NameLine) {
      result.Gone = true;
      result.Error = "Level " + std::to_string(n) + " could not be saved: the level map set file " +
                     SetFileText(setName) + " no longer holds it as level " + std::to_string(n) +
                     " (another copy of the game has moved, changed or deleted levels since it was loaded here). "
                     "Nothing was written.";
      return result;
    }
    if (level && WriteLevelHeld(setName, n, false, *level) == 0) return result;
    line = name ? WithName(loaded.NameLine, *name) : loaded.NameLine;
  } else {
    n = WriteLevelHeld(setName, 0, true, *level);
    if (n == 0) return result;
    line = name ? *name : std::string();
  }
  result.Level = n;
  loaded.Number = n;
  if (level) loaded.Record = *level;
  // Only this level's line changes; every other stays as stored.
  if (SetLine(lines, n, line)) {
    if (!WriteNameLinesHeld(setName, lines, &why)) {
      Host().ShowMessage("The level's name could not be saved. " + why);
      result.NameStored = false;
      loaded.NameLine = LineAt(SplitNameLines(names), n);
      return result;
    }
  }
  loaded.NameLine = line;
  return result;
}

bool RewriteSetAndNames(const std::string& setName, const std::vector<TLevelMap>& levels,
                        const std::vector<std::string>* nameLines, const TSetSnapshot& read, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  TFileLock lock(SetLockPath(setName));
  if (!lock) return fail(lock.Error());
  // A whole new order cannot be merged with another copy's change: the set
  // and its names must still be what was read.
  std::vector<TLevelMap> now;
  std::string why;
  const TReadOutcome outcome = ReadSetAsItStands(setName, now, why);
  if (outcome == TReadOutcome::Failed) return fail(why);
  if (outcome == TReadOutcome::Missing || LevelSetStamp(now) != read.Stamp) return fail(SetChangedMessage(setName));
  std::string names;
  if (!ReadNamesFile(setName, names, &why)) return fail(why);
  if (names != read.Names)
    return fail("The level names file " + LevelNamesPath(setName) +
                " has been changed by another copy of the game since the set was opened here; open it again to "
                "see its levels.");
  if (!RewriteSetHeld(setName, levels, &why)) return fail(why);
  if (!nameLines || JoinNameLines(*nameLines) == names) return true;
  if (WriteNameLinesHeld(setName, *nameLines, &why)) return true;
  // The levels without their names in the new order would give each level
  // another's name: the set goes back to what it was.
  std::string back;
  if (!RewriteSetHeld(setName, now, &back))
    return fail(why + ". The levels were saved in the new order without their names: " + back);
  return fail(why);
}
