// Map sets as the tools see them: the fourteen built-in sets that may not be
// changed, the rule for the name of a new set, the sets found in the
// "Level Maps" folder, and whether a set may become the game's set.
#pragma once

#include <array>
#include <string>
#include <vector>

// The built-in sets, in the order they are tested; the first is the set a
// new play window starts on.
extern const std::array<const char*, 14> ProtectedMapSets;

// True when name equals a built-in set's name without regard to the case of
// the letters a to z (no trimming: "Cavewright " is not protected).
bool IsProtectedMapSet(const std::string& name);
// False only for a protected set while Game.EditProtected is off.
bool IsMapSetWritable(const std::string& name);
// What the windows say when an edit of protected set `name` is refused.
std::string ProtectedSetReason(const std::string& name);

// Whether two set names are the same without regard to the case of a to z.
bool SameMapSetName(const std::string& a, const std::string& b);

// Most characters a name typed in the map set dialog may have.
constexpr int kNewMapSetNameMax = 15;

enum TNewMapSetFault : int {
  nmOk = 0,
  nmEmpty,    // nothing typed
  nmTooLong,  // more than kNewMapSetNameMax characters
  nmBadName,  // not a plain file name: separators, "..", a leading dot, control characters
  nmListed,   // equals a listed set without regard to case
};
// The name a new set typed as `typed` gets: without leading and trailing
// spaces, as file managers take a typed file name.
std::string NewMapSetName(const std::string& typed);
// Whether a new set may be created under `name`, given the sets listed.
TNewMapSetFault CheckNewMapSetName(const std::string& name, const std::vector<std::string>& listed);

// The names of the "*.lms" files in `folder` (the extension cut off, the
// case kept as the file system reports it), sorted without regard to case.
// False, with the reason in `error`, when the folder is missing or cannot be
// listed; `names` is then empty.
bool ListMapSets(const std::string& folder, std::vector<std::string>& names, std::string& error);

// The sets the game can open: those of DataFolders.LevelMaps and, when the shipped
// sets are kept apart (DataFolders.ShippedLevelMaps), those too, one entry per
// file name (the player's copy is the one opened), sorted as ListMapSets
// sorts. The player's folder may be missing (nothing of theirs yet); any
// other folder that cannot be listed gives false and the reason, with the
// sets of the folders that could be listed still in `names`.
bool ListGameMapSets(std::vector<std::string>& names, std::string& error);

// Why a listed set cannot become the game's set (its name is longer than
// the 20 characters the game keeps, or is no safe file name); empty when it
// can.
std::string MapSetPlayFault(const std::string& name);
