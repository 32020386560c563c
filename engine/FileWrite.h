// Whole-file replacement that never loses what was stored: the new contents
// go to a side file created exclusively (a unique name in the same folder,
// no link followed), are flushed to disk, and are renamed over the target
// only once complete. The target keeps its permission bits; a target that
// is a symbolic link is replaced where the link points; a target without
// any write permission is refused and left as it is.
#pragma once

#include <string>
#include <string_view>

struct TWriteResult {
  bool Ok = false;
  // On failure: the file and the system's reason, ready for a message box,
  // e.g. "Cannot write /x/Cavewright.opt: Permission denied".
  std::string Error;
  explicit operator bool() const { return Ok; }
};

// Before it writes, the side files of the same target that a write stopped
// before its rename left behind (older than kStaleSideFileSeconds) are
// removed.
TWriteResult WriteFileReplacing(const std::string& path, std::string_view bytes);

// A side file untouched for this long belongs to no write still under way.
constexpr long kStaleSideFileSeconds = 10 * 60;
