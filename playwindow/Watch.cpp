/*
 * Draws the play window's marks and the level-time note, and plays a level's stored solution in
 * the play window. WatchSolution copies every piece of game and window state that the watch
 * touches and runs a modal loop until gStop is set. Input, StopWatching, the level's end, or a
 * grace period after the script runs out can each set gStop. It then copies the state back.
 * gWatching stays set for the whole loop, so a second call is refused.
 */
#include "playwindow/Watch.h"

#include <memory>

#include "engine/BestTimes.h"
#include "engine/Global.h"
#include "engine/FileRead.h"
#include "engine/Levels.h"
#include "engine/Script.h"
#include "engine/Solutions.h"
#include "platform/App.h"
#include "platform/Bitmap.h"
#include "playwindow/Demo.h"
#include "playwindow/Main.h"
#include "playwindow/Playback.h"

namespace {
constexpr int kIrisStep = 10;
constexpr int kIrisClosed = 10;

bool gWatching = false;
bool gStop = false;

void StatusMark(TBitmap& target, const char* text, int px) {
  const TFont font{"Arial", px, 0, fsBold | fsItalic, clr::PanelAmber};
  TFont shadow = font;
  shadow.Color = TColor{96, 38, 4};
  const auto [w, h] = TBitmap::TextExtent(text, font);
  // The text is centred on the point (477, 452): a text 80 px wide starts at x = 437.
  const int x = 477 - w / 2, y = 452 - h / 2;
  // The shadow is drawn first, 2 px down and right, so the amber text lies over it.
  target.TextOut(x + 2, y + 2, text, shadow);
  target.TextOut(x, y, text, font);
}
}  // namespace

void DrawPracticeMark(TBitmap& background) {
  const TFont f{"Arial", 10, 0, fsBold, clr::PanelAmber};
  const TColor brown = clr::PanelBrown;
  background.TextOut(540, 48, "PRACTICE", f, &brown);
}

void DrawWatchMark(TBitmap& target) { StatusMark(target, "SOLUTION", 13); }

bool LevelWaiting() { return (Game.State == gsReady || Game.State == gsPlaying) && Game.Hero.State == asWaiting; }

void DrawLevelTimeNote(TBitmap& surface) {
  if (!LevelTimeNote.Show) return;
  // The note stays up between levels and while the next level waits; a pause hides nothing.
  const bool between = Game.State == gsEnding || Game.State == gsLoading;
  if (!between && !LevelWaiting()) {
    // The player has moved on: the note has been seen.
    if (Game.State != gsPaused) LevelTimeNote.Show = false;
    return;
  }
  const TFont f{"Arial", 12, 0, fsBold, clr::PanelAmber};
  const auto [w, h] = TBitmap::TextExtent(LevelTimeNote.Text, f);
  // The note is centred across the playfield's width, 3 px below its top; the band adds 8 px at
  // the sides and 2 px above and below.
  const int x = kFieldX + (kCols * kCellW - w) / 2, y = kFieldY + 3;
  const TRect band{x - 8, y - 2, x + w + 8, y + h + 2};
  surface.FillRect(band, clr::Black);
  surface.FrameRect(band, clr::PanelAmber);
  surface.TextOut(x, y, LevelTimeNote.Text, f);
}

bool Watching() { return gWatching; }

void StopWatching() { gStop = true; }

bool WatchSolution(TfrmMain& window, const std::string& set, int level, std::string& why) {
  // The saved state lives in this call's locals, so only one watch can run at a time.
  if (gWatching) {
    why = "a solution is being watched";
    return false;
  }
  TLevelMap stored;
  try {
    if (!ReadLevel(set, level, stored)) {
      why = "level " + std::to_string(level) + " is not in the map set " + set;
      return false;
    }
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  TPlaybackRequest request;
  request.ScriptFile = FindSolution(window.ProgramFolder(), set, level, stored.Tiles);
  if (request.ScriptFile.empty()) {
    why = "No solution is known for this level";
    return false;
  }
  request.MapSet = set;
  request.Level = level;
  std::vector<TScriptLine> lines;
  {
    std::string text;
    // PreparePlayback reads the same file again below and reports any read or parse failure.
    ReadFileBytes(request.ScriptFile, text, kMaxScriptBytes, "the solution");
    request.Seed = RecordingSeed(text);
  }
  if (!PreparePlayback(request, lines, why)) return false;

  // Everything the watch changes, put back when it ends.
  const TGameRecord game = Game;
  const TLevelMap current = CurrentLevel;
  const auto flags = CellFlags;
  const TRandom random = window.Random();
  const TLevelTimeNote note = LevelTimeNote;
  const std::int32_t designerLevel = DesignerLevel;
  const TBitmap background = window.Background;
  // The window's handlers are moved out so that the watch's own handlers can take their place;
  // they are moved back after the modal loop.
  auto beforeFrame = std::move(window.BeforeFrame);
  auto onAnyInput = std::move(window.OnAnyInput);
  auto onDrawOver = std::move(window.OnDrawOver);
  auto onGameCommand = std::move(window.OnGameCommand);
  const bool keysLocked = window.GameKeysLocked;

  gWatching = true;
  gStop = false;
  // A fresh game, as the one the recording was made in.
  Game = TGameRecord{};
  // Only the options carry over from the player's game to the fresh one.
  Game.Options = game.Options;
  ResetGameForPlayWindow();
  Game.Demo = true;
  auto player = std::make_shared<TScriptPlayer>(std::move(lines));
  int overtime = 0;
  window.GameKeysLocked = true;
  window.OnGameCommand = nullptr;
  window.OnAnyInput = [] { gStop = true; };
  window.OnDrawOver = [](TBitmap& target) { DrawWatchMark(target); };
  window.BeforeFrame = [player, &overtime] {
    if (gStop) return;
    if (Game.State == gsEnding || Game.State == gsGameOver) {
      // The iris closes over the level, then the watch ends.
      if (Game.State == gsEnding && Game.IrisSize - kIrisStep >= kIrisClosed) return;
      gStop = true;
      return;
    }
    player->BeforeFrame();
    // After the script runs out, the level plays on for kDemoGraceFrames frames, and the watch
    // stops on the next frame.
    if (player->Done() && ++overtime > kDemoGraceFrames) gStop = true;
  };
  StartRecordedLevel(window, request);
  // The frames may sleep (no game was running): the level must play.
  Application().WakeFrames();
  Application().RunModal([] { return gStop; });

  // Back to where the player was.
  const TOptions options = Game.Options;
  Game = game;
  Game.Options = options;
  CurrentLevel = current;
  CellFlags = flags;
  window.Random() = random;
  LevelTimeNote = note;
  DesignerLevel = designerLevel;
  window.BeforeFrame = std::move(beforeFrame);
  window.OnAnyInput = std::move(onAnyInput);
  window.OnDrawOver = std::move(onDrawOver);
  window.OnGameCommand = std::move(onGameCommand);
  window.GameKeysLocked = keysLocked;
  // A level in play is drawn again from its tiles as they stand (chests
  // taken); the picture of no game, or of a game over, is put back.
  if (Game.State == gsNone || Game.State == gsGameOver) window.Background = background;
  else window.RebuildBackground();
  RedrawBackground = true;
  // The flags are cleared last, once all the state has been put back.
  gWatching = false;
  gStop = false;
  return true;
}
