// A timing trace for measuring the running program (scripts/perf.sh). With
// CAVEWRIGHT_TRACE=FILE in the environment, moments of the run are appended
// to FILE, one a line: "<CLOCK_MONOTONIC in ns> <event> [detail]":
//   start                 the program's own code begins (before main)
//   picture <caption>     a window presents, the first time after another
//                         window presented (so: each window's first picture)
//   play                  the start screen's Play was clicked
//   frame <interval ms>   a frame of a frame timer begins
// Without the variable nothing is opened or written, and each call costs a
// test of one flag.
#pragma once

#include <string>

namespace trace_detail {
extern bool gOn;
void Write(const char* event, const char* detail);
void Picture(const std::string& caption);
}  // namespace trace_detail

inline bool TraceEnabled() { return trace_detail::gOn; }

inline void TraceEvent(const char* event, const char* detail = nullptr) {
  if (trace_detail::gOn) trace_detail::Write(event, detail);
}

// A window presented a picture.
inline void TracePicture(const std::string& caption) {
  if (trace_detail::gOn) trace_detail::Picture(caption);
}

// A frame begins; intervalMs is its timer's interval.
void TraceFrameSlow(int intervalMs);
inline void TraceFrame(int intervalMs) {
  if (trace_detail::gOn) TraceFrameSlow(intervalMs);
}
