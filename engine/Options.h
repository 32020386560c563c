// The player's settings and key bindings, stored whole as one 76-byte record
// in "Cavewright.opt" in the program folder, and the names of keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int kBindingCount = 16;
constexpr int kOptionsSize = 76;

// Modifier bits of a binding and of a key press.
enum : std::uint8_t { kShiftBit = 1, kAltBit = 2, kCtrlBit = 4 };

struct TKeyBinding {
  std::uint8_t Shift = 0;  // 1 Shift, 2 Alt, 4 Ctrl
  std::uint16_t Key = 0;   // Windows virtual-key code
  bool operator==(const TKeyBinding&) const = default;
};

struct TOptions {
  std::uint8_t MusicOn = 0;
  std::uint8_t SoundOn = 1;
  std::int32_t Speed = 3;  // 1..5
  std::uint8_t FullScreen = 0;
  std::array<TKeyBinding, kBindingCount + 1> KeyBindings{};  // 1-based: [1..16]
};

// Frames per second for Speed 1..5, and the frame interval in milliseconds.
int SpeedFps(int speed);
int SpeedIntervalMs(int speed);

// Field-by-field little-endian encoding of the 76-byte record.
std::array<std::uint8_t, kOptionsSize> EncodeOptions(const TOptions& options);
// False when a value is out of its range (the record then counts as unreadable).
// A binding to a key without a name takes its default binding, unless that
// repeats another binding of the record (then false).
bool DecodeOptions(const std::uint8_t* bytes, TOptions& options);

// The options file lives in DataFolders.Options (engine/Global.h).
std::string OptionsFilePath();
// Reads Game.Options; defaults and a fresh file when missing, short or unreadable.
void ReadOptions();
// Writes the settings changed since this copy last read or wrote them onto
// the record as it stands on disk (another copy of the game may have
// changed others meanwhile), keeping the file's layout: a missing or
// unreadable file receives Game.Options whole. Throws EInOutError when the
// file cannot be written (or its lock stays taken); the change is then
// written with the next one.
void WriteOptions();
// The record on disk with the settings that differ between `before` and
// `now` taken from `now`.
TOptions MergeOptions(const TOptions& onDisk, const TOptions& before, const TOptions& now);
void DefaultKeyBindings(TOptions& options);
std::string KeyName(std::uint16_t key);
std::string KeyComboText(const TKeyBinding& binding);
// The text with each key placeholder, the command's name in braces ("{left}",
// "{right}", "{up}", "{down}", "{dig left}", "{dig right}", "{give up}",
// "{faster}", "{slower}", "{pause}", "{end game}", "{sound}", "{music}",
// "{high scores}", "{next level}", "{extra life}"), replaced by the key
// combination bound to that command in `options`. Anything else in braces
// stays as written. Lets a level's hint name the player's own keys.
std::string WithKeyNames(const std::string& text, const TOptions& options);
// The binding slot (1-based) of a placeholder's name without braces
// ("dig left"), 0 for a name that is none.
int KeyPlaceholderSlot(const std::string& name);
bool IsDuplicateBinding(const TKeyBinding& binding, int slot);
