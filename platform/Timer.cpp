// Periodic timers and the frame tick, driven by TApplication::ProcessEvents.
#include "platform/Timer.h"

#include <SDL.h>

#include <algorithm>

#include "platform/App.h"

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
  // Two frames in progress: one ran a modal loop and a frame under it did
  // the same; no further frames until one of them returns.
  if (depth_ >= 2) return kIdle;
  if (!started_) return 0;
  const std::uint64_t interval = static_cast<std::uint64_t>(std::max(1, interval_));
  const std::uint64_t since = now >= last_ ? now - last_ : 0;
  return since >= interval ? 0 : static_cast<int>(interval - since);
}

int TFrameTimer::Poll(std::uint64_t now, bool active) {
  const int due = DueIn(now, active);
  if (due != 0) return due;
  // Frames may nest one level: a frame that opens a modal dialog (the new
  // high score at the end of a game) does not stop the frames under that
  // dialog, which keep drawing the game; the interrupted frame finishes
  // after the dialog closes. The owner of OnFrame must cope with being
  // re-entered once. Deeper nesting is refused (DueIn above).
  last_ = now;
  if (!started_ || now - rateStart_ >= 1000) {
    if (started_) frameRate_ = static_cast<int>((static_cast<std::uint64_t>(rateFrames_) * 1000) / (now - rateStart_));
    rateStart_ = now;
    rateFrames_ = 0;
  }
  started_ = true;
  ++rateFrames_;
  struct TDepth {
    int& d;
    explicit TDepth(int& depth) : d(depth) { ++d; }
    ~TDepth() { --d; }
  } depth(depth_);
  if (OnFrame) OnFrame();
  return std::max(1, interval_);
}
