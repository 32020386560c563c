/*
 * Converts between a set's names file and per-level name and hint pairs, and reads and writes that
 * file. Reading runs ReadLevelText → ReadLevelNames → ReadNamesFile, which gets its path from
 * LevelNamesPath, then ParseLevelNames, which splits lines with SplitNameLines and parses each
 * with ParseNameLine. Writing works on the lines as stored: a caller may edit one with WithName,
 * and WriteNameLinesHeld joins them with JoinNameLines and replaces the player's file, or removes
 * it when nothing is left. Each path trims trailing empty lines or entries.
 */
#include "engine/Global.h"
#include "engine/LevelNames.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/FileRead.h"
#include "engine/FileWrite.h"
#include "engine/Levels.h"

std::string FormatLevelNames(const std::vector<TLevelText>& texts) {
  // Trailing Empty texts produce no lines; three texts where only the first has a name give
  // "Name\n".
  size_t last = texts.size();
  while (last > 0 && texts[last - 1].Empty()) --last;
  std::string out;
  for (size_t i = 0; i < last; ++i) {
    out += texts[i].Name;
    // The tab is written only with a hint, so a level with a hint and no name gives "\tHint\n".
    if (!texts[i].Hint.empty()) out += "\t" + texts[i].Hint;
    out += "\n";
  }
  return out;
}

std::vector<std::string> SplitNameLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  // A last line without '\n' is still taken; "a\n" gives {"a"}, since pos then equals the size and
  // the loop stops.
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string JoinNameLines(const std::vector<std::string>& lines) {
  size_t last = lines.size();
  while (last > 0 && lines[last - 1].empty()) --last;
  std::string out;
  for (size_t i = 0; i < last; ++i) out += lines[i] + "\n";
  return out;
}

TLevelText ParseNameLine(const std::string& stored) {
  std::string line = stored;
  // Only one '\r' is dropped, so a file with "\r\n" endings parses like one with '\n'.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  TLevelText t;
  const size_t tab = line.find('\t');
  t.Name = line.substr(0, tab);
  // The hint is everything after the first tab, later tabs included, which the field check below
  // then judges.
  if (tab != std::string::npos) t.Hint = line.substr(tab + 1);
  // A failing name or hint clears both, so the level keeps its position but shows no text.
  if (!IsLevelTextField(t.Name, kLevelNameMax) || !IsLevelTextField(t.Hint, kLevelHintMax)) t = {};
  return t;
}

std::string WithName(const std::string& line, const std::string& name) {
  const size_t tab = line.find('\t');
  // Keeps everything from the tab on, a trailing '\r' included.
  if (tab != std::string::npos) return name + line.substr(tab);
  // No hint: a '\r' the line ended in goes with the old name.
  return name;
}

std::vector<TLevelText> ParseLevelNames(const std::string& text) {
  std::vector<TLevelText> out;
  for (const std::string& line : SplitNameLines(text)) out.push_back(ParseNameLine(line));
  while (!out.empty() && out.back().Empty()) out.pop_back();
  return out;
}

std::string NamesPathFor(const std::string& setFilePath) {
  const std::string ext = ".lms";
  std::string base = setFilePath;
  // Only a lowercase ".lms" suffix is removed; "X.LMS" gives "X.LMS.names".
  if (base.size() >= ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0)
    base.resize(base.size() - ext.size());
  return base + ".names";
}

std::string LevelNamesPath(const std::string& setName) {
  if (!IsSafeMapSetName(setName)) return {};
  const std::string own = DataFolders.LevelMaps + setName + ".names";
  if (DataFolders.ShippedLevelMaps.empty()) return own;
  // The player's names win; a shipped set the game has copied to record its
  // completions keeps the shipped names.
  std::error_code ec;
  // symlink_status makes a link whose target is missing still count as the player's file.
  if (std::filesystem::exists(std::filesystem::symlink_status(own, ec))) return own;
  const std::string shipped = DataFolders.ShippedLevelMaps + setName + ".names";
  // When neither file exists, the player's path is returned.
  return std::filesystem::exists(std::filesystem::symlink_status(shipped, ec)) ? shipped : own;
}

bool ReadNamesFile(const std::string& setName, std::string& text, std::string* error) {
  text.clear();
  const std::string path = LevelNamesPath(setName);
  // An unsafe set name reads as having no names file.
  if (path.empty()) return true;
  const TFileRead read = ReadFileBytes(path, text, kMaxNamesBytes, "level names file");
  if (read.Outcome == TReadOutcome::Failed) {
    if (error) *error = read.Error;
    // Bytes read before the failure are discarded, so the caller never parses part of a file.
    text.clear();
    return false;
  }
  return true;
}

std::vector<TLevelText> ReadLevelNames(const std::string& setName) {
  std::string text;
  // The reason for a failed read is dropped; the set simply has no names.
  if (!ReadNamesFile(setName, text)) return {};
  return ParseLevelNames(text);
}

TLevelText ReadLevelText(const std::string& setName, int n) {
  const std::vector<TLevelText> all = ReadLevelNames(setName);
  // Out-of-range n gives an empty text: with two parsed entries, n of 0 or 3 does.
  return n >= 1 && static_cast<size_t>(n) <= all.size() ? all[static_cast<size_t>(n - 1)] : TLevelText{};
}

bool WriteNameLinesHeld(const std::string& setName, const std::vector<std::string>& lines, std::string* error) {
  // Always the player's own folder, beside the set file the game writes.
  const std::string path = IsSafeMapSetName(setName) ? DataFolders.LevelMaps + setName + ".names" : std::string();
  if (path.empty()) {
    if (error) *error = "not a usable map set name: " + setName;
    return false;
  }
  const std::string text = JoinNameLines(lines);
  std::error_code ec;
  if (text.empty()) {
    // Removing a file that is not there is no error, so a set without a names file succeeds.
    std::filesystem::remove(path, ec);
    if (ec && error) *error = "Cannot remove " + path + ": " + ec.message();
    return !ec;
  }
  const TWriteResult written = WriteFileReplacing(path, text);
  if (!written && error) *error = written.Error;
  return written.Ok;
}
