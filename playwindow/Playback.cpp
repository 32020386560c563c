/*
 * Checks a playback request, starts its level with the recording's seed, and then either feeds a
 * script player before each frame or writes each game command to a recording file. A recording's
 * two handlers share one TRecording: BeforeFrame counts frames and closes the file when the level
 * ends, and OnGameCommand writes lines stamped with the coming frame's number. Once Ended is set,
 * neither handler does anything more. PreparePlayback (or OpenRecording) runs first, and a Start
 * function runs afterwards.
 */
#include "playwindow/Playback.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "engine/FileRead.h"
#include "engine/Commands.h"
#include "engine/Errors.h"
#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/Progress.h"
#include "platform/App.h"
#include "playwindow/Main.h"

bool PreparePlayback(const TPlaybackRequest& request, std::vector<TScriptLine>& lines, std::string& error) {
  if (!IsSafeMapSetName(request.MapSet)) {
    error = "not a usable map set name: " + request.MapSet;
    return false;
  }
  int count = 0;
  try {
    count = CountLevels(request.MapSet);
  } catch (const EInOutError& e) {
    error = e.what();
    return false;
  }
  // A set with no levels gives a count of 0, so every level is refused.
  if (request.Level < 1 || request.Level > count) {
    error = "level " + std::to_string(request.Level) + " is not in the map set " + request.MapSet + " (it has " +
            std::to_string(count) + ")";
    return false;
  }
  // No file: the level alone is checked (before a recording is made).
  if (request.ScriptFile.empty()) {
    lines.clear();
    return true;
  }
  std::string text;
  const TFileRead read = ReadFileBytes(request.ScriptFile, text, kMaxScriptBytes, "the recording");
  if (!read) {
    error = read.Error;
    return false;
  }
  TScriptParse parsed = ParseScript(text);
  if (!parsed.Ok) {
    error = request.ScriptFile + ": " + parsed.Error;
    return false;
  }
  lines = std::move(parsed.Lines);
  return true;
}

void StartRecordedLevel(TfrmMain& window, const TPlaybackRequest& request) {
  Game.MapSetName = CutMapSetName(request.MapSet);
  Game.Level = request.Level;
  // The level count is taken from the cut name that the game will use, not from the request's
  // name.
  Game.LevelCount = CountLevels(Game.MapSetName);
  DesignerLevel = Game.Level;
  window.Random().Seed(request.Seed);
  PlayDesignerLevel();
}

class TRecording {
 public:
  std::ofstream Out;
  std::string File;
  std::int32_t Frame = 0;
  bool Ended = false;
};

std::shared_ptr<TRecording> OpenRecording(const std::string& file, const TPlaybackRequest& request,
                                          std::string& error) {
  auto rec = std::make_shared<TRecording>();
  rec->File = file;
  rec->Out.open(file, std::ios::binary | std::ios::trunc);
  if (!rec->Out) {
    error = "cannot write the recording " + file;
    return nullptr;
  }
  char number[16];
  // "%3.3d" pads the level to three digits: level 7 is written "007", level 12 "012".
  std::snprintf(number, sizeof number, "%3.3d", static_cast<int>(request.Level));
  rec->Out << "# Level " << number << " of " << request.MapSet << ": recorded in the play window with seeds "
           << request.Seed << ".\n";
  rec->Out.flush();
  return rec;
}

void StartRecording(TfrmMain& window, const TPlaybackRequest& request, std::shared_ptr<TRecording> recording) {
  StartRecordedLevel(window, request);
  // This replaces any earlier BeforeFrame handler; the recording object lives as long as the
  // lambdas hold it.
  window.BeforeFrame = [recording] {
    if (recording->Ended) return;
    // The level ends (completed, or a life lost) as the iris starts to close.
    if (Game.State == gsEnding || Game.State == gsGameOver) {
      // Ended is set before the file is closed, so later frames and commands leave the closed
      // stream alone.
      recording->Ended = true;
      // A level that ends while ReplayLevel is set is written as not completed.
      recording->Out << "# " << (Game.State == gsEnding && !Game.ReplayLevel ? "completed" : "not completed")
                     << " at frame " << recording->Frame << "\n";
      recording->Out.close();
      if (recording->Out.fail()) Application().ShowMessage("Cannot write the recording " + recording->File);
      return;
    }
    ++recording->Frame;
  };
  window.OnGameCommand = [recording](std::uint8_t command) {
    if (recording->Ended) return;
    // A command comes between frames and belongs to the next one: with Frame at 0, it is written
    // as frame 1, and the next BeforeFrame raises Frame to 1.
    recording->Out << recording->Frame + 1 << " " << CommandId(command) << "\n";
    recording->Out.flush();
    if (!recording->Out) {
      recording->Ended = true;
      Application().ShowMessage("Cannot write the recording " + recording->File);
    }
  };
}

void StartPlayback(TfrmMain& window, const TPlaybackRequest& request, std::vector<TScriptLine> lines) {
  StartRecordedLevel(window, request);
  auto player = std::make_shared<TScriptPlayer>(std::move(lines));
  // An empty script leaves the keys free from the start.
  window.GameKeysLocked = !player->Done();
  window.BeforeFrame = [player, &window] {
    if (player->Done()) return;
    player->BeforeFrame();
    // The keys come back to the player on the frame on which the script runs out.
    if (player->Done()) window.GameKeysLocked = false;
  };
}
