// Reading and rewriting settings.ini.
#include "engine/Global.h"
#include "engine/Settings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/FileRead.h"
#include "engine/Options.h"

namespace {

// A settings file has no reason to be larger; the rest of a larger one is not read.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// Takes spaces, tabs and line-end characters off both ends, so a CR left by CR LF endings never
// reaches a key or a value.
std::string_view Trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Compares letters case-insensitively and needs equal lengths first, so "Scale" matches "scale"
// but "scales" does not.
bool SameKey(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

struct TLine {
  std::string_view Key, Value;
};

// A "key = value" line with its comment after the value taken off; nothing
// for blank lines, comments, section headers and lines without "=".
std::optional<TLine> SplitLine(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') return std::nullopt;
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view value = line.substr(eq + 1);
  // A ';' or '#' starts a comment only at the value's start or after a space or tab: "scale = 2 ;
  // big" gives "2", while "x = a#b" keeps "a#b".
  for (size_t i = 0; i < value.size(); ++i)
    if ((value[i] == ';' || value[i] == '#') && (i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t')) {
      value = value.substr(0, i);
      break;
    }
  const std::string_view key = Trim(line.substr(0, eq));
  // A line such as "= 3" has no key and is passed over like a blank line.
  if (key.empty()) return std::nullopt;
  return TLine{key, Trim(value)};
}

std::vector<std::string_view> Lines(std::string_view text) {
  // A byte-order mark some editors put first is no part of the first key.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  // Splits on LF only, and a CR before the LF stays in the line for Trim or SettingsText to drop.
  // A final LF adds no empty line: "a\nb\n" gives two lines.
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// 0, and any value below 1, is written as "auto", which ParseScale reads back as 0.
std::string ScaleText(int scale) { return scale >= 1 ? std::to_string(scale) : "auto"; }

std::optional<std::string> ReadText(const std::string& path) {
  std::string text;
  // Any failure, a missing file included, gives no text; callers then use the defaults or an empty
  // old file.
  if (!ReadFileBytes(path, text, kMaxSettingsBytes, "settings file", TLongFile::ReadStart)) return std::nullopt;
  return text;
}

}  // namespace

std::string SettingsFilePath() { return DataFolders.Options + kSettingsFileName; }

bool ParseScale(std::string_view text, int& scale) {
  text = Trim(text);
  if (SameKey(text, "auto")) {
    scale = 0;
    return true;
  }
  const std::optional<std::uint64_t> n = ParseWholeNumber(text, 1, kMaxScaleSetting);
  if (!n) return false;
  scale = static_cast<int>(*n);
  return true;
}

namespace {

bool ParseVolume(std::string_view text, int& volume) {
  const std::optional<std::uint64_t> n = ParseWholeNumber(Trim(text), 0, kMaxVolumeSetting);
  if (!n) return false;
  volume = static_cast<int>(*n);
  return true;
}

// Each key the game knows: how its value is read and written, and whether a
// file without its line gets one on a rewrite.
struct TKey {
  const char* Name;
  // The capture-free lambdas in kKeys convert to these plain function pointers. Added says whether
  // a rewrite appends the key when the old text has no line for it.
  bool (*Parse)(std::string_view, TSettings&);
  std::string (*Text)(const TSettings&);
  bool (*Added)(const TSettings&);
};

// Scale is always added. A volume is added only when it differs from the full default.
const TKey kKeys[] = {
    {"scale", [](std::string_view v, TSettings& s) { return ParseScale(v, s.Scale); },
     [](const TSettings& s) { return ScaleText(s.Scale); }, [](const TSettings&) { return true; }},
    {"music_volume", [](std::string_view v, TSettings& s) { return ParseVolume(v, s.MusicVolume); },
     [](const TSettings& s) { return std::to_string(s.MusicVolume); },
     [](const TSettings& s) { return s.MusicVolume != kMaxVolumeSetting; }},
    {"sound_volume", [](std::string_view v, TSettings& s) { return ParseVolume(v, s.SoundVolume); },
     [](const TSettings& s) { return std::to_string(s.SoundVolume); },
     [](const TSettings& s) { return s.SoundVolume != kMaxVolumeSetting; }},
};

}  // namespace

TSettings ParseSettings(std::string_view text) {
  TSettings settings;
  // A later good line of a key wins over an earlier one; bad ones change nothing.
  for (std::string_view line : Lines(text))
    if (const auto kv = SplitLine(line))
      for (const TKey& key : kKeys)
        if (SameKey(kv->Key, key.Name)) key.Parse(kv->Value, settings);
  return settings;
}

std::string SettingsText(std::string_view old, const TSettings& settings) {
  std::string out;
  // One flag per key: only the key's first line is replaced, and later repeats are dropped.
  bool written[std::size(kKeys)] = {};
  for (std::string_view line : Lines(old)) {
    const auto kv = SplitLine(line);
    bool known = false;
    // The loop stops at the first matching key, so each line counts for at most one key.
    for (size_t k = 0; kv && k < std::size(kKeys) && !known; ++k) {
      if (!SameKey(kv->Key, kKeys[k].Name)) continue;
      known = true;
      if (!written[k]) out += std::string(kKeys[k].Name) + " = " + kKeys[k].Text(settings) + "\n";
      written[k] = true;
    }
    if (known) continue;
    // Kept lines lose a trailing CR, so a CR LF file is rewritten with LF line ends throughout.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.append(line);
    out += '\n';
  }
  // Keys that had no line in the old text go at the end, in table order.
  for (size_t k = 0; k < std::size(kKeys); ++k)
    if (!written[k] && kKeys[k].Added(settings))
      out += std::string(kKeys[k].Name) + " = " + kKeys[k].Text(settings) + "\n";
  return out;
}

TSettings ReadSettings(const std::string& path) {
  const auto text = ReadText(path);
  return text ? ParseSettings(*text) : TSettings{};
}

TWriteResult WriteSettings(const std::string& path, const TSettings& settings) {
  // An unreadable old file counts as empty, so the result then holds only the key lines
  // SettingsText adds.
  return WriteFileReplacing(path, SettingsText(ReadText(path).value_or(""), settings));
}

bool CreateDefaultSettings(const std::string& path) {
  std::error_code ec;
  // Anything at the path, even a dangling link, or a path whose status cannot be read, means
  // nothing is written; only an absent path goes on.
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) return false;
  const std::string text =
      "; Cavewright's settings (the keys, sound and speed are kept in Cavewright.opt).\n"
      "; Lines you add are kept. --scale N on the command line wins over this file.\n"
      ";\n"
      "; scale: the windows' size, a whole number of screen pixels for each pixel\n"
      ";        of the picture (1 to 8), or auto for the largest that suits the desktop\n"
      "; music_volume, sound_volume: the loudness of the music and of the sound\n"
      ";        effects, 0 (silent) to 100 (full)\n";
  TSettings defaults;
  // With the defaults, SettingsText adds only "scale = auto", because volumes at 100 are not
  // added. Both volume lines are appended here so the new file lists every key.
  const std::string text2 = SettingsText(text, defaults) + "music_volume = " + std::to_string(defaults.MusicVolume) +
                            "\nsound_volume = " + std::to_string(defaults.SoundVolume) + "\n";
  return static_cast<bool>(WriteFileReplacing(path, text2));
}
