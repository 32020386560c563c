/*
 * Holds the naming rules and folder listing for level map sets. Names are compared with only a to
 * z folded to capitals, both for the fixed ProtectedMapSets list, which Game.EditProtected can
 * unlock for writing, and for clashes between sets. A typed new name is trimmed with NewMapSetName
 * and then checked by CheckNewMapSetName. ListMapSets finds ".lms" files in one folder, and
 * ListGameMapSets merges the player's folder with the shipped one, both sorted in dialog order.
 */
#include "engine/MapSets.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/Global.h"
#include "engine/Levels.h"

const std::array<const char*, 14> ProtectedMapSets = {
    "Cavewright", "Summit Hall", "Quiet Harbour", "Blue Lantern", "Iron Gate",   "Night Market", "Pebble Path",
    "Salt Flats", "Tin Whistle", "Glass Towers",  "Willow Bend",  "Paper Kites", "Hollow Keep",  "Moth Orbit"};

namespace {
// Only a to z change case, whatever the locale.
std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Case ignored, ties by byte order: the order of the map set dialog.
void SortMapSetNames(std::vector<std::string>& names) {
  // Stable and by byte order on ties, so "ABC" sorts before "abc" because 'A' is below 'a'.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = UpperAscii(a), ub = UpperAscii(b);
    return ua != ub ? ua < ub : a < b;
  });
}
}  // namespace

bool IsProtectedMapSet(const std::string& name) {
  const std::string upper = UpperAscii(name);
  return std::any_of(ProtectedMapSets.begin(), ProtectedMapSets.end(),
                     [&](const char* p) { return UpperAscii(p) == upper; });
}

// Bytes outside a to z must match exactly.
bool SameMapSetName(const std::string& a, const std::string& b) { return UpperAscii(a) == UpperAscii(b); }

bool IsMapSetWritable(const std::string& name) { return !IsProtectedMapSet(name) || Game.EditProtected; }

std::string ProtectedSetReason(const std::string& name) {
  return name + " is a protected map set: choose or make your own in Map Set";
}

std::string NewMapSetName(const std::string& typed) {
  // Only spaces are trimmed, not tabs: "  a b  " gives "a b", and all spaces give an empty name.
  const size_t first = typed.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return typed.substr(first, typed.find_last_not_of(' ') - first + 1);
}

TNewMapSetFault CheckNewMapSetName(const std::string& name, const std::vector<std::string>& listed) {
  // The checks run in order, so an overlong name reports nmTooLong even when it is also unsafe.
  if (name.empty()) return nmEmpty;
  if (name.size() > static_cast<size_t>(kNewMapSetNameMax)) return nmTooLong;
  if (!IsSafeMapSetName(name)) return nmBadName;
  // The clash ignores case: "cavewright" clashes with a listed "Cavewright".
  for (const std::string& entry : listed)
    if (SameMapSetName(entry, name)) return nmListed;
  return nmOk;
}

bool ListMapSets(const std::string& folder, std::vector<std::string>& names, std::string& error) {
  names.clear();
  error.clear();
  namespace fs = std::filesystem;
  std::error_code ec;
  // An empty folder means the working directory, though messages still show the empty text.
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  // A folder whose type cannot be read is reported as missing.
  if (!fs::is_directory(dir, ec)) {
    error = "Cannot list the level map sets: the folder " + folder + " is missing";
    return false;
  }
  fs::directory_iterator it(dir, ec), end;
  if (ec) {
    error = "Cannot list the level map sets in " + folder + ": " + ec.message();
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string file = it->path().filename().string();
    // "*.lms" with at least one character before it; the extension in small
    // letters, since that is the file every set operation opens.
    if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".lms") != 0) continue;
    std::error_code typeError;
    // An entry whose type cannot be read counts as no folder and is listed.
    if (it->is_directory(typeError)) continue;
    names.push_back(file.substr(0, file.size() - 4));
  }
  // A failure part way through clears the names rather than returning a partial list.
  if (ec) {
    names.clear();
    error = "Cannot list the level map sets in " + folder + ": " + ec.message();
    return false;
  }
  SortMapSetNames(names);
  return true;
}

bool ListGameMapSets(std::vector<std::string>& names, std::string& error) {
  if (DataFolders.ShippedLevelMaps.empty()) return ListMapSets(DataFolders.LevelMaps, names, error);
  std::vector<std::string> shipped;
  std::string shippedError;
  const bool shippedOk = ListMapSets(DataFolders.ShippedLevelMaps, shipped, shippedError);
  // The player's folder is missing until the first set of theirs is written.
  std::error_code ec;
  bool ownOk = true;
  names.clear();
  error.clear();
  // A missing player folder leaves ownOk true and contributes no names.
  if (std::filesystem::exists(std::filesystem::symlink_status(DataFolders.LevelMaps, ec)))
    ownOk = ListMapSets(DataFolders.LevelMaps, names, error);
  // When both folders fail, the player's folder's error is the one reported.
  if (ownOk && !shippedOk) error = shippedError;
  // Either folder's sets are listed whatever befalls the other.
  for (const std::string& name : shipped)
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  SortMapSetNames(names);
  // False when either folder failed, though names then still holds what was found.
  return ownOk && shippedOk;
}

std::string MapSetPlayFault(const std::string& name) {
  // Length is checked before safety, so an overlong name gets the length message; an empty name
  // gets the file-name one.
  if (name.size() > static_cast<size_t>(kMapSetNameMax))
    return "The map set name \"" + name + "\" is longer than " + std::to_string(kMapSetNameMax) + " characters";
  if (!IsSafeMapSetName(name)) return "The map set name \"" + name + "\" cannot be used as a file name";
  return {};
}
