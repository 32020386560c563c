// Plays a recorded game (a cavewright-sim script, such as a level's recorded
// solution) in the play window, frame for frame: the level starts as the
// designer's test play starts it, the random generator gets the recording's
// seed, and each command is applied before its frame. The keys give no game
// commands until the recording has ended; then the player plays on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Script.h"

class TfrmMain;

struct TPlaybackRequest {
  std::string ScriptFile;
  std::string MapSet = "Cavewright";
  std::int32_t Level = 1;
  std::uint64_t Seed = 1;
};

// Reads the script and checks the set and level before any window opens
// (DataFolders.LevelMaps must be set); false with the reason. An empty script
// file checks the set and level alone.
bool PreparePlayback(const TPlaybackRequest& request, std::vector<TScriptLine>& lines, std::string& error);

// Starts the level in the play window as the designer's Play hands a level
// to the game, with the recording's seed for the guards' random choices.
void StartRecordedLevel(TfrmMain& window, const TPlaybackRequest& request);

// Starts the level in the play window (already shown) and the playback.
void StartPlayback(TfrmMain& window, const TPlaybackRequest& request, std::vector<TScriptLine> lines);

// Recording a test play: the level starts as for a playback, and every game
// command the keys give is written to the file as a script line ("FRAME
// COMMAND", the same frames cavewright-sim counts) until the level ends; a
// completed level's recording is a solution for it. Opens the file (false
// with the reason) before any window opens.
class TRecording;
std::shared_ptr<TRecording> OpenRecording(const std::string& file, const TPlaybackRequest& request, std::string& error);
void StartRecording(TfrmMain& window, const TPlaybackRequest& request, std::shared_ptr<TRecording> recording);
