// Changes to a set and its names file as one record: both are read, checked
// and written under the set's one lock (SetLockPath, engine/Levels.h), the
// set first, then its names, so that two copies of the game on one folder
// never write over each other's levels or names. The designer stores a
// level in its place only while that place still holds the level it loaded;
// the organizer rewrites a set only while the set and its names are as it
// read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Global.h"

// A level as the designer read it from its set.
struct TLoadedLevel {
  int Number = 0;        // its number in the set; 0 for a level not from the file
  TLevelMap Record;      // the record as read
  std::string NameLine;  // its line of the names file as stored; "" when none
};

// Reads level n and its names line; false (loaded untouched) when record n
// cannot be read. Throws EInOutError as ReadLevel when the set file cannot
// be opened.
bool ReadLevelToEdit(const std::string& setName, int n, TLoadedLevel& loaded);

struct TStoreResult {
  int Level = 0;           // the level's number in the set; 0 when nothing was stored
  bool Gone = false;       // refused: the set no longer holds the loaded level there
  bool NameStored = true;  // false when the name could not be written (said already)
  std::string Error;       // when Gone: the set and why, for the player
};

// Stores the designer's level: `level` (null: the record stays as it is)
// and its `name` (null: the names line stays). A level of the set
// (loaded.Number > 0) is written in its place only while the record there
// (its reserved bytes and tiles; a completion counted meanwhile does not
// matter) and its names line are still as loaded; otherwise nothing is
// written and Gone is set. A new level (loaded.Number 0) goes after the
// set's last level as it stands, and takes that number; its names line is
// its name alone (a stale line left at that number goes). Every other line
// of the names file stays as stored. Failures to write are shown through
// the host. On success `loaded` becomes what the set now holds.
TStoreResult StoreLevel(const std::string& setName, TLoadedLevel& loaded, const TLevelMap* level,
                        const std::string* name);

// What a dialog read of a whole set: its records and its names file.
struct TSetSnapshot {
  std::uint64_t Stamp = 0;  // LevelSetStamp of the records
  std::string Names;        // the names file as stored; "" when there is none
};

// Rewrites the set with `levels` and, when `nameLines` is given, its names
// file with those lines, only while the set and its names file are still as
// `read`: otherwise, or when anything fails, the set and its names stay as
// they were (a set written before its names failed is put back), and false
// comes with the file and the reason in *error.
bool RewriteSetAndNames(const std::string& setName, const std::vector<TLevelMap>& levels,
                        const std::vector<std::string>* nameLines, const TSetSnapshot& read, std::string* error);
