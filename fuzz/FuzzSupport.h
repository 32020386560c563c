// What the fuzz targets share: a host that stands in for the play window,
// the check after every frame, a private scratch folder, and the encoding
// of the rules target's input (shared with the seed maker).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

#include "engine/Global.h"
#include "engine/Host.h"
#include "engine/Invariants.h"

namespace fuzz {

// Messages are taken silently, except the rules' own reports of an
// impossible state ("ERROR: ..."), which are faults.
class THost : public TGameHost {
 public:
  void RebuildBackground() override { RedrawBackground = true; }
  void ShowMessage(const std::string& text) override {
    if (text.rfind("ERROR", 0) == 0) {
      std::fprintf(stderr, "fuzz: the rules reported: %s\n", text.c_str());
      std::abort();
    }
  }
};

// Reports a broken expectation and aborts: a crash to the fuzzer, which
// keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// Aborts (a crash to the fuzzer, with the input kept) when the game record
// breaks one of its invariants.
inline void CheckFrame(long frame) {
  const std::string fault = GameInvariantFault();
  if (fault.empty()) return;
  std::fprintf(stderr, "fuzz: after frame %ld: %s\n", frame, fault.c_str());
  std::abort();
}

// A folder of this process's own, with trailing separator, made once and
// removed at exit: in memory (/dev/shm) where there is one, else under
// $TMPDIR or /tmp.
inline std::string ScratchFolder() {
  static const std::string folder = [] {
    std::error_code ec;
    std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "";
    if (base.empty()) base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string pattern = base + "/cavewright-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("fuzz: cannot make a scratch folder");
      std::exit(1);
    }
    static const std::string made = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return pattern + "/";
  }();
  return folder;
}

// Writes a whole file; aborts when it cannot (the scratch folder is ours).
inline void PutFile(const std::string& path, const void* bytes, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes, 1, size, f) != size || std::fclose(f) != 0) {
    std::perror(("fuzz: cannot write " + path).c_str());
    std::abort();
  }
}

// ---- the rules target's input ----------------------------------------------
// byte 0: how the game starts: bit 0 clear: a new game from level 1 (Play);
//         set: the designer's test play of the last level given.
// byte 1: the seed of the game's random generator.
// byte 2: how many levels follow, 1 + (byte % 3); then that many 468-byte
//         level records (arbitrary bytes; a short last one is padded with
//         zeros).
// the rest: pairs (command, frames): the command is applied as a key press,
//         then that many frames run (0-255). Commands 0-16 are the keyboard
//         commands; 17 is the Play button, 18 the End button, any other
//         value presses nothing. After the last pair the game runs on for
//         kRulesTailFrames frames.
constexpr int kRulesHeader = 3;
constexpr int kRulesPlayButton = 17;
constexpr int kRulesEndButton = 18;
constexpr int kRulesNoCommand = 19;
constexpr int kRulesCommandRange = 24;  // command byte % this
constexpr int kRulesTailFrames = 700;

}  // namespace fuzz
