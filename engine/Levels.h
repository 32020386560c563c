// Level map set files: "Level Maps/<set>.lms", a headerless array of
// 468-byte level records. Every read and write of a set goes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/FileRead.h"
#include "engine/Global.h"

constexpr int kLevelRecordSize = 468;
// A set holds at most the levels its three-digit level numbers can show; a
// larger set file is refused whole, so that no dialog reads or draws more.
constexpr int kMaxSetLevels = 999;
// The largest set file read: every level and an incomplete record after them.
constexpr std::uintmax_t kMaxSetFileBytes =
    static_cast<std::uintmax_t>(kMaxSetLevels) * kLevelRecordSize + kLevelRecordSize - 1;

// The sets are read from DataFolders.LevelMaps, and from
// DataFolders.ShippedLevelMaps when the game keeps the player's sets apart
// (engine/Global.h).

// A set name is used as a file name; one that could leave the folder
// (separators, "..", control characters, empty) is refused.
// A safe name has 1 to 20 characters and no leading '.'.
bool IsSafeMapSetName(const std::string& name);
// DataFolders.LevelMaps + name + ".lms"; empty for an unsafe name, so that every
// operation treats such a set as a missing file. With a shipped folder, the
// player's copy is read when there is one, else the shipped set.
std::string LevelFilePath(const std::string& setName);

void EncodeLevel(const TLevelMap& level, std::uint8_t* bytes);  // 468 bytes
void DecodeLevel(const std::uint8_t* bytes, TLevelMap& level);
// The whole records of a set file's bytes, in order; *tailBytes (when given)
// receives the length of an incomplete record at the end, which is not read.
std::vector<TLevelMap> DecodeLevelSet(const std::uint8_t* bytes, std::size_t size, std::size_t* tailBytes = nullptr);

// Throws EInOutError when the file cannot be opened, or holds more than
// kMaxSetLevels levels (the message names the file).
int CountLevels(const std::string& setName);
// Every whole level of the set, read at once; throws as CountLevels.
std::vector<TLevelMap> ReadSet(const std::string& setName);
// False when record n cannot be read whole; dest is then untouched. Throws
// EInOutError when the file cannot be opened at all.
bool ReadLevel(const std::string& setName, int n, TLevelMap& dest);
// Writes record n (1..CountLevels + 1; the latter appends, overwriting an
// incomplete tail, up to kMaxSetLevels). Never creates the file. When it fails, shows through
// the host a message naming the file and the system's reason ("Cannot write
// level map set file <path>: Permission denied") and returns false.
bool WriteLevel(const std::string& setName, int n, const TLevelMap& source);
// Appends the level after the last whole record of the set as it stands on
// disk now (another copy of the game may have added levels since this one
// counted them). Returns its number, or 0 after a message as WriteLevel's.
int AppendLevel(const std::string& setName, const TLevelMap& source);
// Reads record n, lets `change` alter it and writes it back, all under the
// set's lock, so that a change another copy made meanwhile is kept. False
// after a message as WriteLevel's; false without one when record n cannot
// be read (nothing is written then).
bool UpdateLevel(const std::string& setName, int n, const std::function<void(TLevelMap&)>& change);
// Creates a new set with no levels. The file is created exclusively: when
// a file of that name exists (another copy may have made it since the
// names were listed), nothing is written and EInOutError says so; any other
// failure throws EInOutError naming the file and the reason.
void CreateSet(const std::string& setName);
// A fingerprint of a set's records, to tell whether the file still holds
// what a dialog read from it.
std::uint64_t LevelSetStamp(const std::vector<TLevelMap>& levels);
// Writes the set anew with these records; false (and the old file kept whole)
// when anything fails, with the file and the reason in *error when given.
// With `expected`, the set is rewritten only while its whole records still
// have that stamp: a set another copy of the game has changed since it was
// read is refused with a message naming the file.
bool RewriteSet(const std::string& setName, const std::vector<TLevelMap>& levels, std::string* error = nullptr,
                const std::uint64_t* expected = nullptr);

// ---- a set and its names file as one record --------------------------------
// The path whose lock (engine/FileLock.h) guards a set and its names file
// (engine/LevelNames.h) together: every change to either is made holding
// it, the set written first, then its names (engine/SetChanges.h).
std::string SetLockPath(const std::string& setName);
// The set's whole records as they stand on disk now; Failed with the file
// and the reason in `error`, Missing when there is no file.
TReadOutcome ReadSetAsItStands(const std::string& setName, std::vector<TLevelMap>& levels, std::string& error);
// "The level map set file <path> has been changed by another copy of the
// game since it was opened here; ...": why a change read before is refused.
std::string SetChangedMessage(const std::string& setName);
// WriteLevel (append false) and AppendLevel (append true) for a caller that
// holds the set's lock already: the number written, or 0 after a message.
int WriteLevelHeld(const std::string& setName, int n, bool append, const TLevelMap& source);
// RewriteSet without a check, for a caller that holds the set's lock.
bool RewriteSetHeld(const std::string& setName, const std::vector<TLevelMap>& levels, std::string* error);
