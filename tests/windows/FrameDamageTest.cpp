// A frame draws only what moved and sends only what changed, and the frame
// timer sleeps while nothing can change: the picture a frame leaves must be
// the one a full redraw gives, the window must be sent every pixel that
// differs, and a still game must cost no frames until something happens.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../bench/BusyLevel.h"
#include "engine/Commands.h"
#include "engine/Frame.h"
#include "engine/Script.h"
#include "extras/Extras.h"
#include "playwindow/Playback.h"
#include "windows/WindowFixture.h"

namespace {

// Pixels that differ, outside the rectangles `skip`.
int Differences(const TBitmap& a, const TBitmap& b, const std::vector<TRect>& skip = {}) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      bool skipped = false;
      for (const TRect& r : skip) skipped = skipped || (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
      n += !skipped && a.GetPixel(x, y) != b.GetPixel(x, y);
    }
  return n;
}

class FrameDamageTest : public TWindowFixture {
 protected:
  void SetUp() override {
    StartPlatform();
    MakeProgramFolder("cw-damage");
    ResetGame();
  }

  // Frames of `w` one after another as the loop runs them: after each, the
  // damage it left is laid over `shown` (what the window has been sent),
  // which must then be the frame's picture, and that the game drawn whole.
  void CheckFrames(TfrmMain& w, TBitmap& shown, int frames, int& still) {
    for (int i = 0; i < frames; ++i) {
      ASSERT_TRUE(w.StepFrame());
      const std::vector<TRect> damage = w.Surface.Damage();
      for (const TRect& r : damage) shown.CopyRect(r.Left, r.Top, w.Surface, r);
      still += damage.empty();
      const TBitmap whole = w.DrawWhole();
      // Cells the rules redrew after the frame laid BackBuffer down (a chest
      // taken) show from the next frame on, as with a full copy.
      const std::vector<TRect> later = w.BackBuffer.Damage();
      ASSERT_EQ(Differences(w.Surface, whole, later), 0)
          << "frame " << i << ": Surface is not what a full redraw gives";
      ASSERT_EQ(Differences(shown, w.Surface), 0) << "frame " << i << ": the damage missed a changed pixel";
      ASSERT_TRUE(w.Present());
    }
  }

  // Simulated time that moves only when the test moves it.
  void UseManualClock() {
    Application().SetClockOverride([this] { return now_; });
  }
  // Runs the loop for `ms` of simulated time, a millisecond a pass.
  void RunFor(int ms) {
    for (int i = 0; i < ms; ++i) {
      ++now_;
      Application().ProcessEvents(0);
    }
  }
  struct TCount {
    std::uint64_t frames;
    int presents;
  };
  TCount Count(const TfrmMain& w) const { return {w.DXTimer.FramesRun(), w.Presents()}; }

  // Once settled, a second of simulated time runs no frame and sends
  // nothing; then a mouse move (over `button`, which it lights when no
  // dialog is open) is answered by the next frame on the old schedule,
  // an interval later at most.
  void ExpectSleepThenAnswer(TfrmMain& w, const char* what, std::uint8_t button) {
    SCOPED_TRACE(what);
    RunFor(200);
    const TCount settled = Count(w);
    const std::uint64_t skipped = w.DXTimer.FramesSkipped();
    RunFor(1000);
    const TCount after = Count(w);
    EXPECT_EQ(after.frames, settled.frames) << "frames ran while nothing could change";
    EXPECT_EQ(after.presents, settled.presents) << "presents while nothing changed";
    PushMouse(SDL_MOUSEMOTION, 30, ButtonTop(button) + 10);
    RunFor(w.DXTimer.Interval() + 1);
    EXPECT_EQ(Count(w).frames, after.frames + 1) << "the input was answered by the next frame";
    EXPECT_GT(Count(w).presents, after.presents);
    if (!w.HasOverlays()) {
      EXPECT_EQ(Game.HoverButton, button);
    }
    EXPECT_GE(w.DXTimer.FramesSkipped() - skipped, std::uint64_t(1000 / w.DXTimer.Interval()))
        << "the frames slept through are accounted for when it wakes";
  }
};

// A replay of a level with five guards, many chests, holes dug and refilled:
// the frames' damage, frame by frame, against a full redraw.
TEST_F(FrameDamageTest, APlayingFramesDamageCoversEveryChangedPixel) {
  WriteTextSet("Busy", kBusyLevel);
  TfrmMain& w = OpenPlayWindow("Busy");
  w.FormShow();
  // Hero runs, digs both ways, climbs: the guards chase, holes open and close.
  const std::string script =
      "20 cmdMoveRight\n60 cmdDigLeft\n90 cmdMoveLeft\n130 cmdDigRight\n170 cmdMoveRight\n"
      "260 cmdMoveUp\n320 cmdMoveLeft\n380 cmdDigLeft\n420 cmdMoveRight\n";
  const std::string file = Folder() + "busy.txt";
  {
    std::ofstream out(file);
    out << script;
  }
  std::vector<TScriptLine> lines;
  std::string error;
  TPlaybackRequest request{file, "Busy", 1, 3};
  ASSERT_TRUE(PreparePlayback(request, lines, error)) << error;
  StartPlayback(w, request, lines);

  TBitmap shown = w.Surface;
  int still = 0;
  Game.PendingScore = 1234;  // the count-up changes the digits as it goes
  CheckFrames(w, shown, 600, still);
  EXPECT_NE(Game.State, gsLoading) << "the level was played";
  EXPECT_GE(Game.GuardCount, 5);

  // A dialog over the game and gone again: its area is sent both times.
  TfrmExtras menu(w);
  w.PushOverlay(&menu);
  CheckFrames(w, shown, 2, still);
  w.RemoveOverlay(&menu);
  CheckFrames(w, shown, 2, still);
}

TEST_F(FrameDamageTest, AStillGameSleepsAndTheFirstInputIsAnsweredOnTheNextFrame) {
  WriteTextSet("Busy", kBusyLevel);
  TfrmMain& w = OpenPlayWindow("Busy");
  UseManualClock();
  w.FormShow();
  ExpectSleepThenAnswer(w, "the play window with no game", btnPlay);

  // A game, a first move, then the Pause button.
  w.HandleMouseUp(30, ButtonTop(btnPlay) + 10);
  RunFor(3000);
  ASSERT_EQ(Game.State, gsReady);
  w.GameCommand(cmdMoveRight);
  RunFor(200);
  ASSERT_EQ(Game.State, gsPlaying);
  w.HandleMouseUp(30, ButtonTop(btnPause) + 10);
  ASSERT_EQ(Game.State, gsPaused);
  ExpectSleepThenAnswer(w, "a paused game", btnEnd);
}

TEST_F(FrameDamageTest, TheExtrasMenuOverAStillWindowSleepsToo) {
  WriteTextSet("Busy", kBusyLevel);
  TfrmMain& w = OpenPlayWindow("Busy");
  UseManualClock();
  w.FormShow();
  RunFor(100);
  // The menu over the play window, as its button shows it (its modal loop
  // left out: the loop here is the test's own).
  TfrmExtras menu(w);
  w.PushOverlay(&menu);
  ExpectSleepThenAnswer(w, "the Extras menu over the play window", btnPlay);
  w.RemoveOverlay(&menu);
}

}  // namespace
