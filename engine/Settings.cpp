// Reading and rewriting settings.ini.
#include "engine/Settings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/FileRead.h"
#include "engine/Options.h"

namespace {

// A settings file has no reason to be larger; the rest of a larger one is not read.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

std::string_view Trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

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
  for (size_t i = 0; i < value.size(); ++i)
    if ((value[i] == ';' || value[i] == '#') && (i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t')) {
      value = value.substr(0, i);
      break;
    }
  const std::string_view key = Trim(line.substr(0, eq));
  if (key.empty()) return std::nullopt;
  return TLine{key, Trim(value)};
}

std::vector<std::string_view> Lines(std::string_view text) {
  // A byte-order mark some editors put first is no part of the first key.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string ScaleText(int scale) { return scale >= 1 ? std::to_string(scale) : "auto"; }

std::optional<std::string> ReadText(const std::string& path) {
  std::string text;
  if (!ReadFileBytes(path, text, kMaxSettingsBytes, "settings file", TLongFile::ReadStart)) return std::nullopt;
  return text;
}

}  // namespace

std::string SettingsFilePath() { return OptionsFolder + kSettingsFileName; }

bool ParseScale(std::string_view text, int& scale) {
  text = Trim(text);
  if (SameKey(text, "auto")) {
    scale = 0;
    return true;
  }
  if (text.empty() || text.size() > 2 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int n = std::stoi(std::string(text));
  if (n < 1 || n > kMaxScaleSetting) return false;
  scale = n;
  return true;
}

TSettings ParseSettings(std::string_view text) {
  TSettings settings;
  // A later good line of a key wins over an earlier one; bad ones change nothing.
  for (std::string_view line : Lines(text))
    if (const auto kv = SplitLine(line); kv && SameKey(kv->Key, "scale")) ParseScale(kv->Value, settings.Scale);
  return settings;
}

std::string SettingsText(std::string_view old, const TSettings& settings) {
  std::string out;
  bool scaleWritten = false;
  for (std::string_view line : Lines(old)) {
    const auto kv = SplitLine(line);
    if (kv && SameKey(kv->Key, "scale")) {
      if (scaleWritten) continue;
      out += "scale = " + ScaleText(settings.Scale) + "\n";
      scaleWritten = true;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.append(line);
    out += '\n';
  }
  if (!scaleWritten) out += "scale = " + ScaleText(settings.Scale) + "\n";
  return out;
}

TSettings ReadSettings(const std::string& path) {
  const auto text = ReadText(path);
  return text ? ParseSettings(*text) : TSettings{};
}

TWriteResult WriteSettings(const std::string& path, const TSettings& settings) {
  return WriteFileReplacing(path, SettingsText(ReadText(path).value_or(""), settings));
}

bool CreateDefaultSettings(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) return false;
  const std::string text =
      "; Cavewright's settings (the keys, sound and speed are kept in Cavewright.opt).\n"
      "; Lines you add are kept. --scale N on the command line wins over this file.\n"
      ";\n"
      "; scale: the windows' size, a whole number of screen pixels for each pixel\n"
      ";        of the picture (1 to 8), or auto for the largest that suits the desktop\n";
  return static_cast<bool>(WriteFileReplacing(path, SettingsText(text, TSettings{})));
}
