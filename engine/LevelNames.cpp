#include "engine/LevelNames.h"

#include <filesystem>
#include <system_error>

#include "engine/FileRead.h"
#include "engine/FileWrite.h"
#include "engine/Levels.h"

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

std::vector<TLevelText> ParseLevelNames(const std::string& text) {
  std::vector<TLevelText> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TLevelText t;
    const size_t tab = line.find('\t');
    t.Name = line.substr(0, tab);
    if (tab != std::string::npos) t.Hint = line.substr(tab + 1);
    if (!IsLevelTextField(t.Name, kLevelNameMax) || !IsLevelTextField(t.Hint, kLevelHintMax)) t = {};
    out.push_back(std::move(t));
  }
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

std::vector<TLevelText> ReadLevelNames(const std::string& setName) {
  const std::string path = LevelNamesPath(setName);
  if (path.empty()) return {};
  std::string text;
  if (!ReadFileBytes(path, text, kMaxNamesBytes, "names file")) return {};
  return ParseLevelNames(text);
}

TLevelText ReadLevelText(const std::string& setName, int n) {
  const std::vector<TLevelText> all = ReadLevelNames(setName);
  return n >= 1 && static_cast<size_t>(n) <= all.size() ? all[static_cast<size_t>(n - 1)] : TLevelText{};
}

bool WriteLevelNames(const std::string& setName, const std::vector<TLevelText>& texts, std::string* error) {
  // Always the player's own folder, beside the set file the game writes.
  const std::string path = IsSafeMapSetName(setName) ? LevelMapsFolder + setName + ".names" : std::string();
  if (path.empty()) {
    if (error) *error = "not a usable map set name: " + setName;
    return false;
  }
  const std::string text = FormatLevelNames(texts);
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
