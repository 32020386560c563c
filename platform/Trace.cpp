// The timing trace: a buffered file, written only when CAVEWRIGHT_TRACE names one.
#include "platform/Trace.h"

#include <time.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace trace_detail {

bool gOn = false;

namespace {

std::FILE* gFile = nullptr;
std::string gLastPicture;
std::uint64_t gLastFlush = 0;

std::uint64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

void Close() {
  if (!gFile) return;
  gOn = false;
  std::fclose(gFile);
  gFile = nullptr;
}

// Opened before main, so that "start" is the first thing our code does. The
// file is appended to: a launcher may have written the moment it started us.
__attribute__((constructor)) void Open() {
  const char* path = std::getenv("CAVEWRIGHT_TRACE");
  if (!path || !*path) return;
  const std::uint64_t start = NowNs();
  gFile = std::fopen(path, "a");
  if (!gFile) {
    std::fprintf(stderr, "Cavewright: cannot write the trace %s\n", path);
    return;
  }
  // Frames are buffered; everything else, and a second's frames, goes out at once.
  std::setvbuf(gFile, nullptr, _IOFBF, 1 << 16);
  gOn = true;
  std::atexit(Close);
  std::fprintf(gFile, "%" PRIu64 " start\n", start);
  std::fflush(gFile);
  gLastFlush = start;
}

}  // namespace

void Write(const char* event, const char* detail) {
  if (!gFile) return;
  std::fprintf(gFile, "%" PRIu64 " %s%s%s\n", NowNs(), event, detail ? " " : "", detail ? detail : "");
  std::fflush(gFile);
}

void Picture(const std::string& caption) {
  if (caption == gLastPicture) return;
  gLastPicture = caption;
  Write("picture", caption.c_str());
}

}  // namespace trace_detail

void TraceFrameSlow(int intervalMs) {
  using namespace trace_detail;
  if (!gFile) return;
  const std::uint64_t now = NowNs();
  std::fprintf(gFile, "%" PRIu64 " frame %d\n", now, intervalMs);
  if (now - gLastFlush >= 1000000000u) {
    std::fflush(gFile);
    gLastFlush = now;
  }
}
