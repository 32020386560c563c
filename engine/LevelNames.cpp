#include "engine/LevelNames.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/FileWrite.h"
#include "engine/Levels.h"

namespace {
// A names file larger than this is not one of ours; the game reads no more.
constexpr std::uintmax_t kMaxNamesBytes = 1 << 20;
}  // namespace

std::string FormatLevelNames(const std::vector<TLevelText>& texts) {
  size_t last = texts.size();
  while (last > 0 && texts[last - 1].Empty()) --last;
  std::string out;
  for (size_t i = 0; i < last; ++i) {
    out += texts[i].Name;
    if (!texts[i].Hint.empty()) out += "\t" + texts[i].Hint;
    out += "\n";
  }
  return out;
}

std::vector<std::string> SplitNameLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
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
  if (!line.empty() && line.back() == '\r') line.pop_back();
  TLevelText t;
  const size_t tab = line.find('\t');
  t.Name = line.substr(0, tab);
  if (tab != std::string::npos) t.Hint = line.substr(tab + 1);
  if (!IsLevelTextField(t.Name, kLevelNameMax) || !IsLevelTextField(t.Hint, kLevelHintMax)) t = {};
  return t;
}

std::string WithName(const std::string& line, const std::string& name) {
  const size_t tab = line.find('\t');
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
  if (base.size() >= ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0)
    base.resize(base.size() - ext.size());
  return base + ".names";
}

std::string LevelNamesPath(const std::string& setName) {
  if (!IsSafeMapSetName(setName)) return {};
  const std::string own = LevelMapsFolder + setName + ".names";
  if (ShippedLevelMapsFolder.empty()) return own;
  // The player's names win; a shipped set the game has copied to record its
  // completions keeps the shipped names.
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(own, ec))) return own;
  const std::string shipped = ShippedLevelMapsFolder + setName + ".names";
  return std::filesystem::exists(std::filesystem::symlink_status(shipped, ec)) ? shipped : own;
}

bool ReadNamesFile(const std::string& setName, std::string& text, std::string* error) {
  text.clear();
  const std::string path = LevelNamesPath(setName);
  if (path.empty()) return true;
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (!std::filesystem::exists(status)) return true;
  const auto fail = [&](const std::string& why) {
    if (error) *error = "Cannot read the level names file " + path + ": " + why;
    return false;
  };
  if (!std::filesystem::is_regular_file(path, ec)) return fail("it is not a plain file");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail(ec.message());
  if (size > kMaxNamesBytes) return fail("it is larger than a names file can be (1 MB)");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("it cannot be opened");
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("it cannot be read");
  return true;
}

std::vector<TLevelText> ReadLevelNames(const std::string& setName) {
  std::string text;
  if (!ReadNamesFile(setName, text)) return {};
  return ParseLevelNames(text);
}

TLevelText ReadLevelText(const std::string& setName, int n) {
  const std::vector<TLevelText> all = ReadLevelNames(setName);
  return n >= 1 && static_cast<size_t>(n) <= all.size() ? all[static_cast<size_t>(n - 1)] : TLevelText{};
}

bool WriteNameLinesHeld(const std::string& setName, const std::vector<std::string>& lines, std::string* error) {
  // Always the player's own folder, beside the set file the game writes.
  const std::string path = IsSafeMapSetName(setName) ? LevelMapsFolder + setName + ".names" : std::string();
  if (path.empty()) {
    if (error) *error = "not a usable map set name: " + setName;
    return false;
  }
  const std::string text = JoinNameLines(lines);
  std::error_code ec;
  if (text.empty()) {
    std::filesystem::remove(path, ec);
    if (ec && error) *error = "Cannot remove " + path + ": " + ec.message();
    return !ec;
  }
  const TWriteResult written = WriteFileReplacing(path, text);
  if (!written && error) *error = written.Error;
  return written.Ok;
}
