// Periodic timers and the frame tick, driven by TApplication::ProcessEvents.
#include "platform/Timer.h"

#include <SDL.h>

#include <algorithm>

#include "platform/App.h"
#include "platform/Trace.h"

namespace {

TApplication* App() { return TApplication::Instance(); }

std::uint64_t NowMs() { return App() ? App()->Now() : SDL_GetTicks64(); }

}  // namespace

TTimer::TTimer(int intervalMs, std::function<void()> onTimer)
    : OnTimer(std::move(onTimer)), interval_(std::max(0, intervalMs)) {
  if (App()) App()->AddTimer(this);
}

TTimer::~TTimer() {
  if (App()) App()->RemoveTimer(this);
}

void TTimer::SetInterval(int ms) {
  interval_ = std::max(0, ms);
  // As with the toolkit timers the windows were designed for, a new interval
  // counts from now.
  if (enabled_) Start();
}

void TTimer::Start() {
  enabled_ = true;
  due_ = NowMs() + static_cast<std::uint64_t>(interval_);
}

void TTimer::Stop() { enabled_ = false; }

void TTimer::Fire(std::uint64_t now) {
  if (!enabled_ || now < due_) return;
  // The next tick counts from now: ticks missed by a busy loop are not made
  // up. Set before the handler runs, so that its Stop or Start wins.
  due_ = now + static_cast<std::uint64_t>(std::max(1, interval_));
  if (OnTimer) OnTimer();
}

TFrameTimer::TFrameTimer(int intervalMs, std::function<void()> onFrame)
    : OnFrame(std::move(onFrame)), interval_(intervalMs) {
  if (App()) App()->AddFrameTimer(this);
}

TFrameTimer::~TFrameTimer() {
  if (App()) App()->RemoveFrameTimer(this);
}

int TFrameTimer::DueIn(std::uint64_t now, bool active) const {
  if (!enabled_ || !active) return kIdle;
  // Under a dialog opened while animating nothing ticks; a frame whose
  // animation failed ticks no more until it ends.
  if (animating_ || (inFrame_ && (animateFailed_ || !OnAnimate))) return kIdle;
  if (!started_) return 0;
  if (sleeping_ && sleepFrames_ >= kForever) return kIdle;
  // Asleep for a number of frames: the first one after them is due.
  const std::uint64_t frames = sleeping_ ? static_cast<std::uint64_t>(sleepFrames_) + 1 : 1;
  const std::uint64_t due = lastDue_ + frames * static_cast<std::uint64_t>(std::max(1, interval_));
  return now >= due ? 0 : static_cast<int>(due - now);
}

void TFrameTimer::Advance(std::uint64_t now) {
  // The next frame counts from this one's due time, not from the moment the
  // loop came round to it: a tick that is a little late does not push every
  // later frame back, so the frames keep the interval on average. A tick
  // more than a whole interval late (a slow machine, a busy loop, a pause
  // while inactive) starts again from now: missed frames are not made up.
  const std::uint64_t interval = static_cast<std::uint64_t>(std::max(1, interval_));
  const std::uint64_t due = lastDue_ + interval;
  lastDue_ = started_ && now >= due && now - due < interval ? due : now;
}

namespace {
// Sets a flag for the lifetime of a scope, also when a handler throws.
struct TFlagScope {
  bool& flag;
  explicit TFlagScope(bool& f) : flag(f) { flag = true; }
  ~TFlagScope() { flag = false; }
};

void Report(const std::function<void()>& handler) {
  if (App()) App()->Guard(handler);
  else handler();
}
}  // namespace

void TFrameTimer::Sleep(int frames) {
  if (frames <= 0 || !started_) return;
  sleeping_ = true;
  sleepFrames_ = std::min(frames, kForever);
}

void TFrameTimer::Wake(std::uint64_t now) {
  if (!sleeping_) return;
  sleeping_ = false;
  // The frames whose due time has passed were left out; the schedule goes
  // on from the last of them.
  const std::uint64_t interval = static_cast<std::uint64_t>(std::max(1, interval_));
  std::uint64_t passed = now > lastDue_ ? (now - lastDue_) / interval : 0;
  if (passed > static_cast<std::uint64_t>(sleepFrames_)) passed = static_cast<std::uint64_t>(sleepFrames_);
  lastDue_ += passed * interval;
  if (passed == 0) return;
  skippedTotal_ += passed;
  if (OnSkipped) {
    const int frames = static_cast<int>(passed);
    Report([this, frames] { OnSkipped(frames); });
  }
}

int TFrameTimer::Poll(std::uint64_t now, bool active) {
  const int due = DueIn(now, active);
  if (due != 0) return due;
  // The frames a sleep allowed to leave out have all passed.
  if (sleeping_) Wake(now);
  Advance(now);
  if (inFrame_) {
    // A tick under a dialog that the frame in progress opened (a message
    // box, the high-score dialogs): the frame must not run again beneath
    // itself, or its steps would run twice. Only the picture moves on.
    TFlagScope animating(animating_);
    try {
      OnAnimate();
    } catch (...) {
      animateFailed_ = true;
      throw;
    }
    return std::max(1, interval_);
  }
  if (!started_ || now - rateStart_ >= 1000) {
    if (started_) frameRate_ = static_cast<int>((static_cast<std::uint64_t>(rateFrames_) * 1000) / (now - rateStart_));
    rateStart_ = now;
    rateFrames_ = 0;
  }
  started_ = true;
  ++rateFrames_;
  ++framesRun_;
  TraceFrame(interval_);
  TFlagScope inFrame(inFrame_);
  animateFailed_ = false;
  // A failure is reported while the frame still counts as in progress: the
  // message box is one more dialog inside the frame, and no frame runs
  // under it.
  if (OnFrame) Report(OnFrame);
  return std::max(1, interval_);
}
