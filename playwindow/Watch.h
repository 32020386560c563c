// What a stuck player gets in the play window: a practice game from any
// level, the time in which he completed a level against his best, and the
// level's solution played for him to watch.
#pragma once

#include <string>

class TBitmap;
class TfrmMain;

// "PRACTICE" in the status area of the background, for a practice game.
void DrawPracticeMark(TBitmap& background);
// "Level 012 in 0:41 - best 0:37" over the top of the playfield, from the
// level's completion until the next level's first move.
void DrawLevelTimeNote(TBitmap& surface);
// The mark of a solution being watched, in the status bar.
void DrawWatchMark(TBitmap& target);

// Whether the level in the play window is waiting for its first move (the
// moment a solution may be watched from the game).
bool LevelWaiting();

// Plays the solution of level `level` of `set` in the window, as the demo
// plays a recording, until a key or a click or the level's end; then puts
// back the game, the level and the random generator as they were, so that a
// game in progress goes on untouched. Returns when the watch has ended.
// False, with the reason, when the level has no solution that can be played.
bool WatchSolution(TfrmMain& window, const std::string& set, int level, std::string& why);
// Ends the watch under way (any key or click does; a dialog over the play
// window that takes the input calls it).
void StopWatching();
bool Watching();
