// The start screen's demo: the recorded solutions shipped in the program
// folder ("Demos/<set>/NNN.txt", cavewright-sim scripts) play one after
// another in the play window, as an arcade machine shows its game while
// nobody plays, with "DEMO" in the status bar, until a key or a click.
// Game.Demo is set while it runs, so the game stores nothing: no completion
// count, no high score, no options.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Script.h"
#include "playwindow/Playback.h"

class TBitmap;
class TfrmMain;

// Levels of each set the demo shows (its first ones, which teach the game).
constexpr int kDemoLevelsPerSet = 5;
// Frames a recording may run past its last command for the level to end
// (as CI replays the solutions); then it counts as failed.
constexpr int kDemoGraceFrames = 600;

struct TDemoEntry {
  std::string MapSet;
  std::int32_t Level = 0;
  std::string ScriptFile;
};

// The recordings under `folder` (with trailing separator) in the order they
// are shown: level 1 of every set, then level 2 of every set, and so on up
// to kDemoLevelsPerSet; sets in the order of their names, case ignored. Only
// files named NNN.txt (001 to 999) in folders whose name is a usable map set
// name are taken; a missing or unreadable folder gives none.
std::vector<TDemoEntry> ListDemos(const std::string& folder);

// The first seed a recording's first line names ("... with seeds 3 1."), or
// 1 when it names none.
std::uint64_t RecordingSeed(const std::string& text);

// The demo's recordings, played round and round.
class TDemoReel {
 public:
  explicit TDemoReel(std::vector<TDemoEntry> entries) : entries_(std::move(entries)) {}
  // The next recording that can be played, read and checked as --replay
  // does (a recording, set or level that cannot be used is passed over
  // quietly); false when none of them can be.
  bool Next(TPlaybackRequest& request, std::vector<TScriptLine>& lines);

 private:
  std::vector<TDemoEntry> entries_;
  size_t next_ = 0;
};

// A demo playing in a play window: what it has shown so far.
struct TDemoProgress {
  int Started = 0;    // recordings started
  int Completed = 0;  // ... that won their level
  int Failed = 0;     // ... where the hero died or the level did not end
};

// Turns the play window (shown, with no game) into the demo, starting with
// the recording Next has just given. `onEnd` is called on a key or a click,
// and when no recording can be played any more; it must take the window
// away (outside its handlers).
std::shared_ptr<const TDemoProgress> RunDemo(TfrmMain& window, TDemoReel reel, const TPlaybackRequest& first,
                                             std::vector<TScriptLine> lines, std::function<void()> onEnd);

// The demo's mark, in the status bar between the men and the level.
void DrawDemoMark(TBitmap& target);
