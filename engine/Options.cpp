#include "engine/Options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/Errors.h"
#include "engine/FileLock.h"
#include "engine/FileRead.h"
#include "engine/FileWrite.h"
#include "engine/Global.h"

namespace {
constexpr int kFpsTable[5] = {10, 15, 25, 35, 50};
constexpr int kBindingsOffset = 10;
constexpr std::uint8_t kModifierMask = kShiftBit | kAltBit | kCtrlBit;

// Reads exactly one record from the start of the file (a longer file is
// accepted as it is); false on any failure.
bool ReadRecord(const std::string& path, std::array<std::uint8_t, kOptionsSize>& bytes) {
  std::string data;
  if (!ReadFileBytes(path, data, kOptionsSize, "options file", TLongFile::ReadStart) || data.size() != bytes.size())
    return false;
  std::copy(data.begin(), data.end(), bytes.begin());
  return true;
}
}  // namespace

int SpeedFps(int speed) {
  // A speed outside 1..5 never comes from a checked file; clamp rather than
  // index outside the table.
  if (speed < 1) speed = 1;
  if (speed > 5) speed = 5;
  return kFpsTable[speed - 1];
}

int SpeedIntervalMs(int speed) { return 1000 / SpeedFps(speed); }

std::array<std::uint8_t, kOptionsSize> EncodeOptions(const TOptions& options) {
  std::array<std::uint8_t, kOptionsSize> b{};
  b[0] = options.MusicOn != 0 ? 1 : 0;
  b[1] = options.SoundOn != 0 ? 1 : 0;
  const auto speed = static_cast<std::uint32_t>(options.Speed);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(speed >> (8 * i));
  b[8] = options.FullScreen != 0 ? 1 : 0;
  for (int k = 1; k <= kBindingCount; ++k) {
    const TKeyBinding& kb = options.KeyBindings[k];
    const int at = kBindingsOffset + 4 * (k - 1);
    b[at] = kb.Shift;
    b[at + 1] = 0;
    b[at + 2] = static_cast<std::uint8_t>(kb.Key & 0xFF);
    b[at + 3] = static_cast<std::uint8_t>(kb.Key >> 8);
  }
  return b;
}

bool DecodeOptions(const std::uint8_t* bytes, TOptions& options) {
  TOptions o;
  o.MusicOn = bytes[0] != 0 ? 1 : 0;
  o.SoundOn = bytes[1] != 0 ? 1 : 0;
  std::uint32_t speed = 0;
  for (int i = 0; i < 4; ++i) speed |= static_cast<std::uint32_t>(bytes[4 + i]) << (8 * i);
  o.Speed = static_cast<std::int32_t>(speed);
  if (o.Speed < 1 || o.Speed > 5) return false;
  o.FullScreen = bytes[8] != 0 ? 1 : 0;
  for (int k = 1; k <= kBindingCount; ++k) {
    const int at = kBindingsOffset + 4 * (k - 1);
    TKeyBinding& kb = o.KeyBindings[k];
    kb.Shift = bytes[at];
    if ((kb.Shift & ~kModifierMask) != 0) return false;
    kb.Key = static_cast<std::uint16_t>(bytes[at + 2] | (bytes[at + 3] << 8));
  }
  // A key without a name cannot be shown or pressed: its command would be
  // unbound with no way back in the game. Such a binding takes its default,
  // unless that repeats another binding; the record then counts as
  // unreadable, as other values out of range do.
  TOptions defaults;
  DefaultKeyBindings(defaults);
  std::array<bool, kBindingCount + 1> replaced{};
  for (int k = 1; k <= kBindingCount; ++k) {
    if (!KeyName(o.KeyBindings[k].Key).empty()) continue;
    o.KeyBindings[k] = defaults.KeyBindings[k];
    replaced[k] = true;
  }
  for (int k = 1; k <= kBindingCount; ++k)
    for (int j = 1; j <= kBindingCount && replaced[k]; ++j)
      if (j != k && o.KeyBindings[j] == o.KeyBindings[k]) return false;
  options = o;
  return true;
}

std::string OptionsFilePath() { return DataFolders.Options + "Cavewright.opt"; }

namespace {
// The settings as this copy of the game last read or wrote them: a change
// is what differs from these.
TOptions gStored;
}  // namespace

TOptions MergeOptions(const TOptions& onDisk, const TOptions& before, const TOptions& now) {
  TOptions merged = onDisk;
  if (now.MusicOn != before.MusicOn) merged.MusicOn = now.MusicOn;
  if (now.SoundOn != before.SoundOn) merged.SoundOn = now.SoundOn;
  if (now.Speed != before.Speed) merged.Speed = now.Speed;
  if (now.FullScreen != before.FullScreen) merged.FullScreen = now.FullScreen;
  for (int k = 1; k <= kBindingCount; ++k)
    if (!(now.KeyBindings[k] == before.KeyBindings[k])) merged.KeyBindings[k] = now.KeyBindings[k];
  return merged;
}

void ReadOptions() {
  std::array<std::uint8_t, kOptionsSize> bytes{};
  if (ReadRecord(OptionsFilePath(), bytes) && DecodeOptions(bytes.data(), Game.Options)) {
    gStored = Game.Options;
    return;
  }
  // Missing, short, unreadable or out of range: the defaults, and a fresh file.
  Game.Options = TOptions{};
  Game.Options.SoundOn = 1;
  Game.Options.MusicOn = 0;
  Game.Options.Speed = 3;
  Game.Options.FullScreen = 0;
  DefaultKeyBindings(Game.Options);
  WriteOptions();
}

void WriteOptions() {
  // A demo leaves the player's settings as they are stored.
  if (Game.Demo) return;
  const std::string path = OptionsFilePath();
  // Only what changed here goes onto the settings as stored now, under the
  // file's lock: another copy of the game on the same folder keeps its own
  // changes (its sound switch survives a key defined here).
  TFileLock lock(path);
  if (!lock) throw EInOutError("Cannot write the options file: " + lock.Error());
  std::array<std::uint8_t, kOptionsSize> stored{};
  TOptions onDisk;
  const bool readable = ReadRecord(path, stored) && DecodeOptions(stored.data(), onDisk);
  const TOptions merged = readable ? MergeOptions(onDisk, gStored, Game.Options) : Game.Options;
  const auto bytes = EncodeOptions(merged);
  // Written beside the real file and renamed over it, so a failed write
  // leaves the settings stored before untouched.
  const TWriteResult written =
      WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) throw EInOutError("Cannot write the options file: " + written.Error);
  gStored = Game.Options;
}

void DefaultKeyBindings(TOptions& options) {
  static constexpr TKeyBinding kDefaults[kBindingCount] = {
      {0, 37},        {0, 39},        {0, 38},        {0, 40},  // moves: left, right, up, down
      {0, 90},        {0, 88},                                  // dig: Z, X
      {kCtrlBit, 65},                                           // kill: Ctrl+A
      {0, 107},       {0, 109},                                 // speed: Add, Subtract
      {0, 27},                                                  // pause: Esc
      {kCtrlBit, 82}, {kCtrlBit, 83}, {kCtrlBit, 77},           // end game, sound, music
      {0, 13},                                                  // high scores: Enter
      {kCtrlBit, 54}, {kCtrlBit, 50},                           // next level, extra life
  };
  for (int k = 1; k <= kBindingCount; ++k) options.KeyBindings[k] = kDefaults[k - 1];
}

std::string KeyName(std::uint16_t key) {
  if (key >= 48 && key <= 57) return std::string(1, static_cast<char>(key));
  if (key >= 65 && key <= 90) return std::string(1, static_cast<char>(key));
  // Appended rather than joined with operator+: GCC 12 at -O3 warns falsely
  // (-Wrestrict) about the inlined concatenation.
  if (key >= 96 && key <= 105) return std::string("Numpad ").append(std::to_string(key - 96));
  if (key >= 112 && key <= 135) return std::string("F").append(std::to_string(key - 111));
  switch (key) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 13: return "Enter";
    case 19: return "Pause";
    case 20: return "Caps Lock";
    case 27: return "Esc";
    case 32: return "Space";
    case 33: return "Page Up";
    case 34: return "Page Down";
    case 35: return "End";
    case 36: return "Home";
    case 37: return "Left arrow";
    case 38: return "Up arrow";
    case 39: return "Right arrow";
    case 40: return "Down arrow";
    case 44: return "Print Screen";
    case 45: return "Insert";
    case 46: return "Delete";
    case 106: return "Multiply";
    case 107: return "Add";
    case 109: return "Subtract";
    case 110: return "Decimal point";
    case 111: return "Divide";
    case 144: return "Num Lock";
    case 145: return "Scroll Lock";
    case 186: return "Semicolon";
    case 187: return "Equals";
    case 188: return "Comma";
    case 189: return "Hyphen";
    case 190: return "Period";
    case 191: return "Slash";
    case 192: return "Grave";
    case 219: return "Open bracket";
    case 220: return "Backslash";
    case 221: return "Close bracket";
    case 222: return "Apostrophe";
    default: return {};
  }
}

std::string KeyComboText(const TKeyBinding& binding) {
  std::string text;
  if (binding.Shift & kCtrlBit) text += "Ctrl+";
  if (binding.Shift & kAltBit) text += "Alt+";
  if (binding.Shift & kShiftBit) text += "Shift+";
  return text + KeyName(binding.Key);
}

int KeyPlaceholderSlot(const std::string& name) {
  // In the order of the binding slots.
  static constexpr const char* kNames[kBindingCount] = {
      "left",   "right", "up",       "down",  "dig left", "dig right",   "give up",    "faster",
      "slower", "pause", "end game", "sound", "music",    "high scores", "next level", "extra life"};
  for (int k = 0; k < kBindingCount; ++k)
    if (name == kNames[k]) return k + 1;
  return 0;
}

std::string WithKeyNames(const std::string& text, const TOptions& options) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('{', at);
    const size_t close = open == std::string::npos ? open : text.find('}', open + 1);
    if (close == std::string::npos) break;
    out.append(text, at, open - at);
    const int slot = KeyPlaceholderSlot(text.substr(open + 1, close - open - 1));
    const TKeyBinding& bound = options.KeyBindings[static_cast<size_t>(slot)];
    if (slot && !KeyName(bound.Key).empty()) {
      out += KeyComboText(bound);
      at = close + 1;
    } else {
      // Not one of ours (or a binding without a name): kept as written, and
      // the search goes on after its opening brace.
      out += '{';
      at = open + 1;
    }
  }
  return out.append(text, at, std::string::npos);
}

bool IsDuplicateBinding(const TKeyBinding& binding, int slot) {
  for (int j = 1; j <= kBindingCount; ++j) {
    if (j == slot) continue;
    const TKeyBinding& other = Game.Options.KeyBindings[j];
    if (other.Shift == binding.Shift && other.Key == binding.Key) return true;
  }
  return false;
}
