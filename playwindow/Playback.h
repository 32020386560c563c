// Plays a recorded game (a cavewright-sim script, such as a level's recorded
// solution) in the play window, frame for frame: the level starts as the
// designer's test play starts it, the random generator gets the recording's
// seed, and each command is applied before its frame. The keys give no game
// commands until the recording has ended; then the player plays on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Script.h"

class TfrmMain;

struct TPlaybackRequest {
  std::string ScriptFile;
  std::string MapSet = "Cavewright";
  std::int32_t Level = 1;
  std::uint64_t Seed = 1;
};

// Reads the script and checks the set and level before any window opens
// (LevelMapsFolder must be set); false with the reason.
bool PreparePlayback(const TPlaybackRequest& request, std::vector<TScriptLine>& lines, std::string& error);

// Starts the level in the play window (already shown) and the playback.
void StartPlayback(TfrmMain& window, const TPlaybackRequest& request, std::vector<TScriptLine> lines);
