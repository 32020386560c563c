// The application: SDL set-up and tear-down, the program folder, the event
// loop (with nested modal loops), timers, the active state, the mouse
// cursor, and the general error report for failures no handler caught.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TWindow;
class TTimer;
class TFrameTimer;

class TApplication {
 public:
  TApplication();  // SDL video, timers, TTF, image; throws on failure
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The folder of the executable, with trailing separator.
  static std::string ProgramFolder();

  // Runs until Terminate().
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Runs a nested loop until done() is true (modal dialogs); frames go on.
  void RunModal(const std::function<bool()>& done);
  // One pass: waits up to timeoutMs for an event, handles all pending
  // events, due timers and due frames, repaints invalidated windows.
  void ProcessEvents(int timeoutMs);

  bool Active() const { return active_; }
  void SetActive(bool on) { active_ = on; }
  void SetHandCursor(bool hand);
  bool HandCursor() const { return hand_; }

  // The general error report: a message box with the text. Dialog code
  // installs the form-based box; the default writes to stderr and uses the
  // system message box where there is a display.
  void ShowMessage(const std::string& text);
  void SetMessageHandler(std::function<void(const std::string&)> handler) { messageHandler_ = std::move(handler); }
  // Runs a handler; an exception it throws is reported with ShowMessage.
  void Guard(const std::function<void()>& handler);

  // Registration (done by the windows and timers themselves).
  void AddWindow(TWindow* w);
  void RemoveWindow(TWindow* w);
  void AddTimer(TTimer* t);
  void RemoveTimer(TTimer* t);
  void AddFrameTimer(TFrameTimer* t);
  void RemoveFrameTimer(TFrameTimer* t);
  const std::vector<TWindow*>& Windows() const { return windows_; }

  // Simulated time for tests: when set, timers use it instead of the clock.
  void SetClockOverride(std::function<std::uint64_t()> clock) { clock_ = std::move(clock); }
  std::uint64_t Now() const;

 private:
  void Dispatch(const void* sdlEvent);
  std::vector<TWindow*> windows_;
  std::vector<TTimer*> timers_;
  std::vector<TFrameTimer*> frameTimers_;
  std::function<void(const std::string&)> messageHandler_;
  std::function<std::uint64_t()> clock_;
  bool terminated_ = false;
  bool active_ = true;
  bool hand_ = false;
};

// The one application object, valid between its construction and destruction.
TApplication& Application();
