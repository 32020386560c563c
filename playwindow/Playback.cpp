#include "playwindow/Playback.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "engine/Errors.h"
#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/Progress.h"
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
  if (request.Level < 1 || request.Level > count) {
    error = "level " + std::to_string(request.Level) + " is not in the map set " + request.MapSet + " (it has " +
            std::to_string(count) + ")";
    return false;
  }
  std::error_code ec;
  std::ifstream in(request.ScriptFile, std::ios::binary);
  if (std::filesystem::is_directory(request.ScriptFile, ec) || !in) {
    error = "cannot read the recording " + request.ScriptFile;
    return false;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    error = "cannot read the recording " + request.ScriptFile;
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

void StartPlayback(TfrmMain& window, const TPlaybackRequest& request, std::vector<TScriptLine> lines) {
  // As the designer's Play hands a level to the game.
  Game.MapSetName = CutMapSetName(request.MapSet);
  Game.Level = request.Level;
  Game.LevelCount = CountLevels(Game.MapSetName);
  DesignerLevel = Game.Level;
  window.Random().Seed(request.Seed);
  PlayDesignerLevel();
  auto player = std::make_shared<TScriptPlayer>(std::move(lines));
  window.GameKeysLocked = !player->Done();
  window.BeforeFrame = [player, &window] {
    if (player->Done()) return;
    player->BeforeFrame();
    if (player->Done()) window.GameKeysLocked = false;
  };
}
