// Timers run by the application's event loop on the UI thread. A TTimer
// fires every Interval ms while enabled (a one-shot handler stops it first).
// A TFrameTimer runs at most one frame per interval, none while the program
// is inactive, and never makes up missed ticks: each frame is due an
// interval after the previous one was due (so the frames keep the interval
// on average), and a tick more than an interval late counts again from now.
// Frames never nest: a tick that comes while a frame is in progress (the
// frame opened a modal dialog, whose loop goes on ticking) calls OnAnimate
// instead of OnFrame. Both register with the application (when one exists)
// on construction and leave it on destruction; neither may be destroyed
// from inside its own handler.
#pragma once

#include <cstdint>
#include <functional>

class TTimer {
 public:
  explicit TTimer(int intervalMs = 1000, std::function<void()> onTimer = {});
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  void SetInterval(int ms);
  int Interval() const { return interval_; }
  void Start();  // (re)starts counting the interval from now
  void Stop();
  bool Enabled() const { return enabled_; }
  std::function<void()> OnTimer;

  // Used by the event loop.
  std::uint64_t DueAt() const { return due_; }
  void Fire(std::uint64_t now);

 private:
  int interval_;
  bool enabled_ = false;
  std::uint64_t due_ = 0;
};

class TFrameTimer {
 public:
  explicit TFrameTimer(int intervalMs = 40, std::function<void()> onFrame = {});
  ~TFrameTimer();
  TFrameTimer(const TFrameTimer&) = delete;
  TFrameTimer& operator=(const TFrameTimer&) = delete;

  void SetInterval(int ms) { interval_ = ms; }
  int Interval() const { return interval_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }
  // Frames counted over each second and more.
  int FrameRate() const { return frameRate_; }
  // One frame: advances and draws. A failure it throws is reported (with
  // the frame still counted as in progress, so the report is one more
  // dialog inside the frame).
  std::function<void()> OnFrame;
  // A tick while a frame is in progress, that is under a dialog the frame
  // opened: may draw and present, must not advance anything. A failure stops
  // the animation until the frame ends. A dialog opened from here gets no
  // ticks at all.
  std::function<void()> OnAnimate;
  // True from the start of OnFrame to its end, dialogs it opened included.
  bool InFrame() const { return inFrame_; }

  // Sleep: the window knows that the next `frames` frames would change
  // nothing (kForever: none would until something happens), so the timer
  // leaves them out and the loop waits for events instead of ticking. The
  // loop wakes every frame timer before it handles an event, fires a timer
  // or delivers a notice (WakeAll), so whatever could change the picture
  // finds the frames running again; they keep their old schedule, and the
  // next is due at most an interval later. OnSkipped gets the number of
  // frames left out before anything else runs.
  static constexpr int kForever = 1 << 30;
  void Sleep(int frames);
  void Wake(std::uint64_t now);
  bool Sleeping() const { return sleeping_; }
  std::function<void(int frames)> OnSkipped;
  // Frames left out by sleeping, and frames run, since the timer was made.
  std::uint64_t FramesSkipped() const { return skippedTotal_; }
  std::uint64_t FramesRun() const { return framesRun_; }

  // Used by the event loop: runs one frame when due; returns ms until due.
  int Poll(std::uint64_t now, bool active);
  // Ms until the next frame is due (0 when due now); kIdle when none will
  // run (disabled or inactive).
  int DueIn(std::uint64_t now, bool active) const;
  static constexpr int kIdle = 1 << 30;

 private:
  int interval_;
  bool enabled_ = true;
  bool inFrame_ = false;        // OnFrame is running (perhaps under a dialog it opened)
  bool animating_ = false;      // OnAnimate is running
  bool animateFailed_ = false;  // OnAnimate threw during this frame
  void Advance(std::uint64_t now);
  std::uint64_t lastDue_ = 0;  // when the last tick was due (its start, after a restart)
  bool sleeping_ = false;
  int sleepFrames_ = 0;  // frames that may be left out while sleeping
  std::uint64_t skippedTotal_ = 0;
  std::uint64_t framesRun_ = 0;
  bool started_ = false;
  std::uint64_t rateStart_ = 0;
  int rateFrames_ = 0;
  int frameRate_ = 0;
};
