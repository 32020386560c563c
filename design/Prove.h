// The designer's proof: the level as drawn is handed to the solver
// (cavewright-solve, which ships beside the game) in a child process, so
// that the window stays free and the game stays one thread; a timer polls
// the child's end and shows the seconds gone meanwhile. The level goes to a
// private temporary set file; the child is killed and the files removed
// when the proof is cancelled or done.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "engine/Global.h"
#include "platform/Timer.h"

class TLevelProof {
 public:
  TLevelProof();
  ~TLevelProof();
  TLevelProof(const TLevelProof&) = delete;
  TLevelProof& operator=(const TLevelProof&) = delete;

  // The solver's time budget, in seconds (tests shorten it).
  static int Seconds;
  // The solver program: beside the running executable unless set.
  static std::string SolverPath;

  // Starts the solver on `map`. False, with the reason, when it cannot.
  bool Start(const TLevelMap& map, std::string& why);
  // Kills the child and forgets it; nothing is reported.
  void Cancel();
  bool Running() const { return child_ > 0; }

  // Each poll while it runs: the whole seconds gone.
  std::function<void(int)> OnProgress;
  // The end: 0 found (with the recording's text and the frame its level
  // ends at), 1 not found, 2 the solver failed (with its message).
  std::function<void(int result, const std::string& text, int frames)> OnDone;

  // "completes at frame N" from a recording's first line; 0 without it.
  static int CompletionFrame(const std::string& text);

 private:
  void Poll();
  void CleanUp();

  pid_t child_ = -1;
  int output_ = -1;  // the child's stdout and stderr
  std::string folder_, output_text_;
  std::uint64_t started_ = 0;
  TTimer tmrPoll;
};
