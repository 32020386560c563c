// The play window's sound effects and music: the switches, the shuffled
// tune list, and the pause between tunes.
#include "playwindow/Main.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/Global.h"
#include "engine/Commands.h"
#include "engine/Errors.h"
#include "engine/Frame.h"
#include "engine/Guards.h"
#include "engine/Hero.h"
#include "engine/Holes.h"
#include "engine/Options.h"
#include "engine/Progress.h"
#include "engine/LevelNames.h"
#include "engine/Levels.h"
#include "engine/SavedGames.h"
#include "records/HighScores.h"
#include "extras/Extras.h"
#include "playwindow/Watch.h"
#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Trace.h"
#include "dialogs/Help.h"
#include "dialogs/Notice.h"

namespace {

bool HasMidiExtension(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".mid";
}

}  // namespace

// ---- sound and music -----------------------------------------------------------------

void TfrmMain::ToggleSound() {
  PlaySound(sndButtonClick);
  Game.Options.SoundOn = Game.Options.SoundOn != 0 ? 0 : 1;
  PlaySound(sndButtonClick);
  WriteOptions();
}

void TfrmMain::ToggleMusic() {
  PlaySound(sndButtonClick);
  Game.Options.MusicOn = Game.Options.MusicOn != 0 ? 0 : 1;
  // Start or stop before writing, so a failed write leaves the music as the
  // switch in memory says.
  if (Game.Options.MusicOn != 0) StartMusic();
  else StopMusic();
  WriteOptions();
}

std::vector<std::string> TfrmMain::TuneFolders() const {
  // The player's folder first: its tunes win over shipped ones of that name.
  std::vector<std::string> folders;
  if (!DataFolders.Options.empty() && DataFolders.Options != programFolder_)
    folders.push_back(DataFolders.Options + "Music/");
  folders.push_back(programFolder_ + "Music/");
  return folders;
}

void TfrmMain::LoadTuneList() {
  tuneList_.clear();
  // The shipped tunes and the player's own, from the player's folder when
  // the game keeps one apart from the program folder (a tune of the same
  // name there is played instead of the shipped one).
  for (const std::string& folder : TuneFolders()) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code fe;
      if (it->is_regular_file(fe) && HasMidiExtension(it->path())) tuneList_.push_back(it->path().filename().string());
    }
  }
  std::sort(tuneList_.begin(), tuneList_.end());
  tuneList_.erase(std::unique(tuneList_.begin(), tuneList_.end()), tuneList_.end());
  const int n = static_cast<int>(tuneList_.size());
  if (n >= 3) {
    for (int i = 0; i < n * 100; ++i) {
      const int a = random_.Next(n);
      const int b = random_.Next(n);
      std::swap(tuneList_[static_cast<size_t>(a)], tuneList_[static_cast<size_t>(b)]);
    }
  }
  MusicIndex = 0;
  OpenNextTune();
}

void TfrmMain::OpenNextTune() {
  if (tuneList_.empty()) {
    midi_.SetFileName("");
    return;
  }
  if (MusicIndex < 0 || MusicIndex >= static_cast<std::int32_t>(tuneList_.size())) MusicIndex = 0;
  const std::string& name = tuneList_[static_cast<size_t>(MusicIndex)];
  std::string path;
  for (const std::string& folder : TuneFolders()) {
    std::error_code ec;
    path = folder + name;
    if (std::filesystem::is_regular_file(path, ec)) break;
  }
  ++MusicIndex;
  if (MusicIndex >= static_cast<std::int32_t>(tuneList_.size())) MusicIndex = 0;
  // A tune that cannot be opened leaves the player silent; the game goes on.
  if (!midi_.Open(path)) midi_.SetFileName(path);
}

void TfrmMain::StartMusic() {
  if (midi_.Playing()) return;
  OpenNextTune();
  if (!midi_.FileName().empty()) midi_.Play();
}

void TfrmMain::StopMusic() {
  tmrMidiPause.Stop();
  if (midi_.Playing()) midi_.Stop();
}

void TfrmMain::MusicFinished() {
  // Only a tune that ran to its end starts the pause; music switched off
  // meanwhile stays off.
  if (Game.Options.MusicOn != 0 && !midi_.Playing()) tmrMidiPause.Start();
}

void TfrmMain::MidiPauseElapsed() {
  tmrMidiPause.Stop();
  OpenNextTune();
  if (!midi_.FileName().empty()) midi_.Play();
}
