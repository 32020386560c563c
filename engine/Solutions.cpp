/*
 * Keeps players' recorded solutions as one text file per level, in a folder beside the set, tied
 * to the level's tiles by a fingerprint line. StoreSolution writes the recording with that line
 * added. FindSolution returns the player's file only while its fingerprint still matches the
 * tiles, and otherwise a shipped demo. RenumberSolutions moves the files when a set's levels get
 * new numbers.
 */
#include "engine/Solutions.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/FileWrite.h"
#include "engine/FileRead.h"
#include "engine/Levels.h"
#include "engine/Script.h"

namespace fs = std::filesystem;

namespace {
std::string Number(int n) {
  char text[16];
  // At least three digits, zero-padded: 7 gives "007", and 1234 gives "1234".
  std::snprintf(text, sizeof text, "%3.3d", n);
  return text;
}
constexpr const char* kTilesKey = "# tiles ";
}  // namespace

std::string TilesFingerprint(const TTileGrid& tiles) {
  // Every tile, row by row, goes into a 64-bit FNV-1a hash, printed as 16 hex digits.
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const auto& row : tiles)
    for (const std::uint8_t t : row) {
      h ^= t;
      h *= 1099511628211ull;
    }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

std::string SolutionFingerprint(const std::string& text) {
  // Only lines starting in the first 4096 bytes are examined. The fingerprint line that
  // StoreSolution writes second starts with '#', so ParseScript skips it as a comment.
  for (size_t at = 0; at < text.size() && at < 4096;) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.rfind(kTilesKey, 0) == 0) {
      std::string fp = line.substr(std::string(kTilesKey).size());
      if (!fp.empty() && fp.back() == '\r') fp.pop_back();
      return fp;
    }
    at = end + 1;
  }
  return {};
}

std::string PlayerSolutionsFolder(const std::string& set) {
  if (!IsSafeMapSetName(set)) return {};
  return DataFolders.LevelMaps + set + ".solutions/";
}

std::string PlayerSolutionPath(const std::string& set, int level) {
  const std::string folder = PlayerSolutionsFolder(set);
  if (folder.empty() || level < 1 || level > kMaxSetLevels) return {};
  return folder + Number(level) + ".txt";
}

std::string FindSolution(const std::string& programFolder, const std::string& set, int level, const TTileGrid& tiles) {
  const std::string own = PlayerSolutionPath(set, level);
  if (own.empty()) return {};
  std::string text;
  // A player's file recorded for tiles that have since changed is passed over in favour of the
  // shipped demo.
  if (ReadFileBytes(own, text, kMaxScriptBytes, "the solution") && SolutionFingerprint(text) == TilesFingerprint(tiles))
    return own;
  const std::string shipped = programFolder + "Demos/" + set + "/" + Number(level) + ".txt";
  std::error_code ec;
  return fs::is_regular_file(shipped, ec) ? shipped : std::string();
}

bool StoreSolution(const std::string& set, int level, const TTileGrid& tiles, const std::string& script,
                   std::string& error) {
  const std::string path = PlayerSolutionPath(set, level);
  if (path.empty()) {
    error = "\"" + set + "\" is not a usable map set name";
    return false;
  }
  std::error_code ec;
  fs::create_directories(PlayerSolutionsFolder(set), ec);
  if (ec) {
    error = "Cannot create " + PlayerSolutionsFolder(set) + ": " + ec.message();
    return false;
  }
  // The first line stays the recording's own (it names the seed).
  const size_t firstEnd = script.find('\n');
  // "A\nB" becomes "A\n# tiles <fingerprint>\nB"; a one-line script without an LF gets one before
  // the key line.
  std::string text = firstEnd == std::string::npos ? script + "\n" : script.substr(0, firstEnd + 1);
  text += std::string(kTilesKey) + TilesFingerprint(tiles) + "\n";
  if (firstEnd != std::string::npos) text += script.substr(firstEnd + 1);
  const TWriteResult written = WriteFileReplacing(path, text);
  if (!written) error = written.Error;
  return written.Ok;
}

void RenumberSolutions(const std::string& set, const std::vector<int>& order, int oldCount) {
  const std::string folder = PlayerSolutionsFolder(set);
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return;
  // Every old file aside first, then each to its new number.
  const std::string aside = folder + ".moving-";
  // With order {2, 1}, files 001 and 002 go aside, then aside 002 becomes 001 and aside 001
  // becomes 002; renaming directly would overwrite one with the other. Errors, such as those for a
  // level with no file, are passed over.
  for (int n = 1; n <= oldCount; ++n) fs::rename(PlayerSolutionPath(set, n), aside + Number(n), ec);
  for (size_t i = 0; i < order.size(); ++i)
    fs::rename(aside + Number(order[i]), PlayerSolutionPath(set, static_cast<int>(i) + 1), ec);
  // Aside files still left belong to old levels that order does not name, and are removed.
  for (int n = 1; n <= oldCount; ++n) fs::remove(aside + Number(n), ec);
}
