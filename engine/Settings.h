// settings.ini beside the options file: the settings that the options
// file's fixed 76-byte record has no room for, as "key = value" lines a
// player can edit. Read leniently: blank lines, comments (";" or "#"),
// section headers, unknown keys and bad values are passed over (a bad value
// leaves the default), so an old or hand-edited file never stops the game.
// Rewriting keeps every line it does not change.
//
//   scale = auto         the windows' whole-number scale: "auto" (the largest
//                        that suits the desktop) or 1 to 8
//   music_volume = 100   the music's loudness, 0 (silent) to 100 (full)
//   sound_volume = 100   the sound effects' loudness, 0 to 100
#pragma once

#include <string>
#include <string_view>

#include "engine/Global.h"
#include "engine/FileWrite.h"

constexpr const char* kSettingsFileName = "settings.ini";
constexpr int kMaxScaleSetting = 8;
constexpr int kMaxVolumeSetting = 100;

struct TSettings {
  int Scale = 0;                        // 0: auto; 1..kMaxScaleSetting
  int MusicVolume = kMaxVolumeSetting;  // 0..kMaxVolumeSetting
  int SoundVolume = kMaxVolumeSetting;
  bool operator==(const TSettings&) const = default;
};

// DataFolders.Options + "settings.ini".
std::string SettingsFilePath();

// "auto" (any case) is 0, a whole number 1..kMaxScaleSetting itself; anything
// else is refused (false, scale unchanged).
bool ParseScale(std::string_view text, int& scale);

TSettings ParseSettings(std::string_view text);
// `old` (a file's text) with the settings written in: the first line of each
// known key replaced and its repeats dropped, the scale added at the end when
// it has no line (a volume only when it is not the default), every other line
// kept as it was.
std::string SettingsText(std::string_view old, const TSettings& settings);

// The settings in the file at path; a missing, unreadable or garbled file,
// or a garbled line, gives the defaults for what it cannot say.
TSettings ReadSettings(const std::string& path);
// Writes the settings into the file at path whole (WriteFileReplacing),
// keeping the lines it does not change.
TWriteResult WriteSettings(const std::string& path, const TSettings& settings);
// Writes the file with the defaults and a word on each when it is missing,
// so that the player finds what can be set. False when it was there already
// or could not be written (the game goes on with the defaults either way).
bool CreateDefaultSettings(const std::string& path);
