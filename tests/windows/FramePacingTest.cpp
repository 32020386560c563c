// The frame timer's pacing on a simulated clock: frames are due an interval
// after the previous frame was due, a tick more than an interval late starts
// again from now, and missed frames are never made up.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Timer.h"

namespace {

struct TTicks {
  std::uint64_t At;  // when the loop comes round to the timer
  bool Frame;        // whether a frame runs then
};

TEST(FramePacing, EachFrameIsDueAnIntervalAfterThePreviousWasDue) {
  // Interval 40 ms; the first frame at 1000.
  const std::vector<TTicks> ticks = {
      {1000, true},  {1043, true},                 // 3 ms late: still due at 1040 ...
      {1079, false},                               // ... so the next is due at 1080, not 1083
      {1080, true},  {1125, true},                 // 5 late
      {1159, false}, {1160, true},                 // back on the grid
      {1239, true},                                // 39 late, less than an interval: the grid holds
      {1240, true},                                // so the next, due at 1240, comes at once
      {1240, false},                               // once
      {1320, true},                                // exactly an interval late (due 1280): start again from 1320
      {1320, false},                               // the missed frame is not made up
      {1359, false}, {1360, true},  {1800, true},  // a long stall: one frame, counted from now
      {1800, false}, {1839, false}, {1840, true},
  };
  int frames = 0;
  TFrameTimer timer(40, [&] { ++frames; });
  for (const TTicks& t : ticks) {
    const int before = frames;
    timer.Poll(t.At, true);
    EXPECT_EQ(frames - before, t.Frame ? 1 : 0) << "tick at " << t.At;
  }
  // While inactive nothing is due; once active again the first tick runs a
  // frame and the count starts from it.
  EXPECT_EQ(timer.DueIn(1900, false), TFrameTimer::kIdle);
  timer.Poll(5000, false);
  EXPECT_EQ(timer.DueIn(5000, true), 0);
  timer.Poll(5000, true);
  EXPECT_EQ(timer.DueIn(5001, true), 39);
}

TEST(FramePacing, LateWakeUpsKeepTheMeanInterval) {
  // An event loop that wakes up when the frame is due, plus 0 to 9 ms (a
  // busy machine): over 20 s at 20 ms the frames keep 50 a second, where
  // counting from each frame's start would lose about one in five.
  int frames = 0;
  TFrameTimer timer(20, [&] { ++frames; });
  std::uint64_t now = 100000;
  timer.Poll(now, true);
  const std::uint64_t end = now + 20000;
  for (int k = 0; now < end; ++k) {
    now += static_cast<std::uint64_t>(timer.DueIn(now, true)) + static_cast<std::uint64_t>((k * 7) % 10);
    if (now < end) timer.Poll(now, true);
  }
  EXPECT_GE(frames, 999);
  EXPECT_LE(frames, 1001);
  EXPECT_NEAR(timer.FrameRate(), 50, 1);
}

}  // namespace
