/*
 * Keeps saved games as fixed-size records in "SavedGames.gam" in the options folder. Each record
 * holds a length-prefixed player name and set name, followed by four 32-bit numbers. Loading
 * decodes the whole records into a list kept sorted by lower-cased name. Every add or remove goes
 * through ChangeSavedGames, which takes the file's lock, reads the file again, applies the change
 * and writes the whole list back. StartSavedGame copies ResumeSlot into Game; if the set cannot be
 * opened it puts back what Game held before, otherwise it starts the saved level.
 */
#include "engine/SavedGames.h"

#include <algorithm>
#include <cctype>

#include "engine/Bytes.h"
#include "engine/Errors.h"
#include "engine/FileLock.h"
#include "engine/FileRead.h"
#include "engine/Global.h"
#include "engine/Host.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/Progress.h"

// The game StartSavedGame resumes; it reads a copy of this, taken on entry.
TSavedGame ResumeSlot;

namespace {
// Byte positions inside one kSavedGameSize record. Each string field is a length byte followed by
// kSavedNameMax bytes, so each offset must leave that much room after the one before.
constexpr int kNameOffset = 0;
constexpr int kSetOffset = 21;
constexpr int kScoreOffset = 44;
constexpr int kLevelOffsetOffset = 48;
constexpr int kLevelOffset = 52;
constexpr int kLivesOffset = 56;

// Cuts the text at kSavedNameMax and zero-fills the rest of the field. For example, "Bob" is
// stored as 3, 'B', 'o', 'b', then zeros.
void PutString(std::uint8_t* at, const std::string& s) {
  const size_t n = std::min(s.size(), static_cast<size_t>(kSavedNameMax));
  at[0] = static_cast<std::uint8_t>(n);
  std::fill(at + 1, at + 1 + kSavedNameMax, 0);
  std::copy_n(s.begin(), n, at + 1);
}

// The length byte is clamped to kSavedNameMax, so a damaged byte such as 255 never reads past the
// field.
std::string GetString(const std::uint8_t* at) {
  const size_t n = std::min<size_t>(at[0], kSavedNameMax);
  return std::string(reinterpret_cast<const char*>(at + 1), n);
}

// Lower-cases byte by byte with std::tolower; the unsigned cast keeps bytes above 127 from being
// passed as negative values.
std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

void EncodeSavedGame(const TSavedGame& game, std::uint8_t* bytes) {
  // Zeroing first means the bytes between fields are written as zeros.
  std::fill(bytes, bytes + kSavedGameSize, 0);
  PutString(bytes + kNameOffset, game.Name);
  PutString(bytes + kSetOffset, game.MapSetName);
  PutInt32(bytes + kScoreOffset, game.Score);
  PutInt32(bytes + kLevelOffsetOffset, game.LevelOffset);
  PutInt32(bytes + kLevelOffset, game.Level);
  PutInt32(bytes + kLivesOffset, game.Lives);
}

TSavedGame DecodeSavedGame(const std::uint8_t* bytes) {
  TSavedGame g;
  g.Name = GetString(bytes + kNameOffset);
  g.MapSetName = GetString(bytes + kSetOffset);
  g.Score = GetInt32(bytes + kScoreOffset);
  g.LevelOffset = GetInt32(bytes + kLevelOffsetOffset);
  g.Level = GetInt32(bytes + kLevelOffset);
  g.Lives = GetInt32(bytes + kLivesOffset);
  return g;
}

std::string SavedGamesFilePath() { return DataFolders.Options + "SavedGames.gam"; }

bool SameSavedName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

void InsertSavedGame(std::vector<TSavedGame>& list, const TSavedGame& game) {
  const std::string key = Lower(game.Name);
  // upper_bound places the game after any names that are equal ignoring case, so the list stays
  // sorted and equal names keep the order they were inserted in. Lower is recomputed for each
  // element visited.
  const auto at = std::upper_bound(list.begin(), list.end(), key,
                                   [](const std::string& k, const TSavedGame& g) { return k < Lower(g.Name); });
  list.insert(at, game);
}

bool LoadSavedGames(std::vector<TSavedGame>& list, std::string* error) {
  list.clear();
  if (error) error->clear();
  const std::string path = SavedGamesFilePath();
  std::string bytes;
  const TFileRead read = ReadFileBytes(path, bytes, kMaxSavedGamesBytes, "saved games file");
  switch (read.Outcome) {
    // A missing file is not an error: the list is empty and the result is true.
    case TReadOutcome::Missing: return true;  // no saved games yet
    case TReadOutcome::Failed:
      if (error) *error = "Cannot read " + path + ": " + read.Why;
      return false;
    case TReadOutcome::Read: break;
  }
  // A damaged tail gives false without setting `error`; the games before it stay in `list`.
  return DecodeSavedGames(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), list);
}

bool DecodeSavedGames(const std::uint8_t* bytes, std::size_t size, std::vector<TSavedGame>& list) {
  list.clear();
  // Only whole records are decoded. For example, a size of two and a half records gives two games
  // and false.
  const std::size_t whole = size / kSavedGameSize;
  list.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) InsertSavedGame(list, DecodeSavedGame(bytes + i * kSavedGameSize));
  return size % kSavedGameSize == 0;  // a shorter tail is a damaged record
}

TWriteResult StoreSavedGames(const std::vector<TSavedGame>& list) {
  // Records are written in list order, which is the sorted order InsertSavedGame keeps.
  std::string bytes(list.size() * kSavedGameSize, '\0');
  for (size_t i = 0; i < list.size(); ++i)
    EncodeSavedGame(list[i], reinterpret_cast<std::uint8_t*>(bytes.data()) + i * kSavedGameSize);
  return WriteFileReplacing(SavedGamesFilePath(), bytes);
}

namespace {
// Reads the file under its lock and applies `change` to its games; writes
// them back when `change` says so.
template <typename Change>
TSavedGamesChange ChangeSavedGames(Change change) {
  TSavedGamesChange result;
  const std::string path = SavedGamesFilePath();
  TFileLock lock(path);
  // Without the lock nothing is written; Games is still filled, read unlocked, so the caller can
  // show the list.
  if (!lock) {
    result.Error = lock.Error();
    LoadSavedGames(result.Games);
    return result;
  }
  std::string error;
  LoadSavedGames(result.Games, &error);
  if (!error.empty()) {
    // What cannot be read is never written over.
    result.Error = error;
    return result;
  }
  // A change returning false leaves Ok false and writes nothing; Taken, Gone or Error tell why.
  if (!change(result)) return result;
  const TWriteResult stored = StoreSavedGames(result.Games);
  if (!stored) {
    result.Error = stored.Error;
    // After a failed write, Games is read again so it shows the file as it now stands.
    LoadSavedGames(result.Games);
    return result;
  }
  result.Ok = true;
  return result;
}
}  // namespace

TSavedGamesChange AddSavedGame(const TSavedGame& game) {
  return ChangeSavedGames([&](TSavedGamesChange& r) {
    // The name is checked ignoring case against the list as read under the lock, so a game another
    // copy just saved also counts.
    r.Taken = std::any_of(r.Games.begin(), r.Games.end(),
                          [&](const TSavedGame& g) { return SameSavedName(g.Name, game.Name); });
    if (r.Taken) return false;
    if (r.Games.size() >= static_cast<size_t>(kMaxSavedGames)) {
      r.Error = "Cannot save the game in " + SavedGamesFilePath() + ": it holds " + std::to_string(kMaxSavedGames) +
                " saved games, as many as it can keep; delete one first";
      return false;
    }
    InsertSavedGame(r.Games, game);
    return true;
  });
}

TSavedGamesChange RemoveSavedGame(const TSavedGame& game) {
  return ChangeSavedGames([&](TSavedGamesChange& r) {
    // Needs an exact match of the whole record. If the record has changed or is already gone, Gone
    // is set and nothing is written.
    const auto at = std::find(r.Games.begin(), r.Games.end(), game);
    r.Gone = at == r.Games.end();
    if (r.Gone) return false;
    r.Games.erase(at);
    return true;
  });
}

// For example, Level 3 with LevelOffset 2 is level 1 of the set on a later pass; Level 3 with
// LevelOffset 3 is refused.
bool IsPlayableSavedGame(const TSavedGame& game) {
  // A game is saved at a level of its set (Level - LevelOffset from 1, the
  // offset a whole number of passes through the set), with lives left and
  // points that only ever grow.
  return game.Level >= 1 && game.LevelOffset >= 0 && game.LevelOffset < game.Level && game.Lives >= 1 &&
         game.Score >= 0;
}

TSavedGame SavedGameFromGame(const std::string& name) {
  TSavedGame g;
  // Both names are cut here as PutString would cut them, so the record in memory matches the one
  // stored.
  g.Name = name.substr(0, kSavedNameMax);
  g.MapSetName = Game.MapSetName.substr(0, kSavedNameMax);
  g.Score = Game.Score;
  g.LevelOffset = Game.LevelOffset;
  g.Level = Game.Level;
  g.Lives = Game.Lives;
  return g;
}

bool StartSavedGame(const std::function<void()>& drawFrame) {
  const TSavedGame slot = ResumeSlot;
  // The set name becomes part of a path: one that could leave the level
  // folder is refused before anything changes.
  if (!IsSafeMapSetName(slot.MapSetName)) {
    Host().Refuse("The saved game names a map set that cannot be a file name");
    return false;
  }
  if (!IsPlayableSavedGame(slot)) {
    Host().Refuse("The saved game holds values no game can have");
    return false;
  }
  // Snapshot of every field changed before CountLevels, which may throw.
  struct TBefore {
    std::string MapSetName;
    std::int32_t PendingScore, Score, Level, LevelOffset, Lives, LevelCount;
    bool ReplayLevel, ScoreEligible;
  } const before{Game.MapSetName, Game.PendingScore, Game.Score,       Game.Level,        Game.LevelOffset,
                 Game.Lives,      Game.LevelCount,   Game.ReplayLevel, Game.ScoreEligible};
  Game.MapSetName = CutMapSetName(slot.MapSetName);
  // Lets the caller redraw with the new set name before the levels are counted.
  if (drawFrame) drawFrame();
  Game.PendingScore = 0;
  Game.Score = slot.Score;
  // One below the saved level, because StartNextLevel adds one when ReplayLevel is false. For
  // example, saved level 4 becomes 3, and level 4 - LevelOffset of the set is then read.
  Game.Level = slot.Level - 1;
  Game.LevelOffset = slot.LevelOffset;
  Game.ReplayLevel = false;
  Game.Lives = slot.Lives;
  Game.ScoreEligible = true;
  Game.Cheated = false;
  try {
    Game.LevelCount = CountLevels(Game.MapSetName);
  } catch (const EInOutError&) {
    // The set cannot be opened: the game shown before stays as it was.
    Game.MapSetName = before.MapSetName;
    Game.PendingScore = before.PendingScore;
    Game.Score = before.Score;
    Game.Level = before.Level;
    Game.LevelOffset = before.LevelOffset;
    Game.Lives = before.Lives;
    Game.LevelCount = before.LevelCount;
    Game.ReplayLevel = before.ReplayLevel;
    Game.ScoreEligible = before.ScoreEligible;
    if (drawFrame) drawFrame();
    throw;
  }
  // Practice is cleared only once the set has opened.
  Game.Practice = false;
  if (Game.LevelCount <= 0) {
    Host().Refuse("The saved game's map set " + Game.MapSetName + " has no levels");
    // Returns true even though no level starts; the saved values stay in Game.
    return true;
  }
  StartNextLevel();
  Host().PlaySound(sndStartGame);
  return true;
}
