// Saved games: "SavedGames.gam" in the program folder, a headerless run of
// 60-byte records kept in order of name (ignoring letter case), names
// unique ignoring case. A game saved at a level resumes from that level's
// start with the score, lives and map set of the moment of saving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/FileWrite.h"

constexpr int kSavedGameSize = 60;
constexpr int kSavedNameMax = 20;
// The most games the file keeps: far more than a player saves, and few
// enough for the Resume dialog to list at once. A larger file is refused
// whole as not one of ours; a save that would pass the number is refused.
constexpr int kMaxSavedGames = 100000;
constexpr std::uintmax_t kMaxSavedGamesBytes = static_cast<std::uintmax_t>(kMaxSavedGames) * kSavedGameSize;

struct TSavedGame {
  std::string Name;        // at most 20 characters
  std::string MapSetName;  // at most 20 characters
  std::int32_t Score = 0;
  std::int32_t LevelOffset = 0;
  std::int32_t Level = 0;
  std::int32_t Lives = 0;
  bool operator==(const TSavedGame&) const = default;
};

// The entry chosen in the resume dialog, started by ResumeSavedGame.
extern TSavedGame ResumeSlot;

// Field-by-field little-endian encoding; a length byte above 20 is read as
// 20, and nothing outside the 60 bytes is read.
void EncodeSavedGame(const TSavedGame& game, std::uint8_t* bytes);
TSavedGame DecodeSavedGame(const std::uint8_t* bytes);

std::string SavedGamesFilePath();
// Whether two names are the same, ignoring letter case.
bool SameSavedName(const std::string& a, const std::string& b);
// Puts the game at its place by name, ignoring case (after equal names).
void InsertSavedGame(std::vector<TSavedGame>& list, const TSavedGame& game);
// Empties the list and fills it, sorted, with every whole record of the
// file; returns whether the whole file was read (true for no file, false
// for a tail shorter than a record). A file that is there but cannot be
// read (no permission, not a plain file) gives false and an empty list, and
// `error` (when given) names the file and the reason; it is empty otherwise.
bool LoadSavedGames(std::vector<TSavedGame>& list, std::string* error = nullptr);
// The same from the file's bytes: every whole record, sorted; false when a
// tail shorter than a record follows them.
bool DecodeSavedGames(const std::uint8_t* bytes, std::size_t size, std::vector<TSavedGame>& list);
// Writes the file anew from the list, beside the old one and renamed over
// it, so that a failure keeps what was stored.
TWriteResult StoreSavedGames(const std::vector<TSavedGame>& list);

// A change applied to the file as it stands on disk at that moment, under
// its lock, so that another copy of the game on the same folder loses
// nothing. Games holds the file's games afterwards (or as they stand when
// the change was refused), for the dialog to show.
struct TSavedGamesChange {
  bool Ok = false;
  bool Taken = false;  // adding: the file holds that name already (ignoring case)
  bool Gone = false;   // removing: the file no longer holds that game
  std::string Error;   // the file and the reason, when it cannot be read, locked or written
  std::vector<TSavedGame> Games;
};
// Adds a game unless its name is taken or the file holds kMaxSavedGames. A
// file that cannot be read is never written over.
TSavedGamesChange AddSavedGame(const TSavedGame& game);
// Takes this very game (every field equal) out of the file; Gone, with
// nothing written, when another copy has resumed or deleted it.
TSavedGamesChange RemoveSavedGame(const TSavedGame& game);

// Whether a record holds numbers a saved game can have: a level from 1, an
// offset from 0 below the level, at least one life, a score from 0. A damaged
// record that does not is refused on resuming.
bool IsPlayableSavedGame(const TSavedGame& game);

// The saved game that the present game would become.
TSavedGame SavedGameFromGame(const std::string& name);
// Sets the game record up from ResumeSlot and starts its level (the part of
// resuming that needs no window; drawFrame redraws the frame picture and
// texts once the map set name is in place). False, with the illegal-action
// sound and the game record untouched, when the slot's map set name is not
// a safe file name or its numbers are no saved game's (IsPlayableSavedGame);
// when the set has no levels, the illegal-action sound and no level starts. A set file that cannot be opened throws
// EInOutError; the game record is then put back as it was.
bool StartSavedGame(const std::function<void()>& drawFrame);
