// The options file (Cavewright.opt) as the game reads it: its first 76
// bytes when it has that many, else the defaults. A record that is taken
// must hold only values in range and keys with a name, and must come back
// the same through its encoding.
#include <cstring>

#include "engine/Options.h"
#include "fuzz/FuzzSupport.h"

namespace {
void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < static_cast<std::size_t>(kOptionsSize)) return 0;  // read as missing: the defaults
  TOptions options;
  if (!DecodeOptions(data, options)) return 0;  // unreadable: the defaults, written anew
  if (options.Speed < 1 || options.Speed > 5) Fail("a speed out of range was taken");
  if (SpeedIntervalMs(options.Speed) <= 0) Fail("no frame interval");
  for (int k = 1; k <= kBindingCount; ++k) {
    const TKeyBinding& b = options.KeyBindings[k];
    if ((b.Shift & ~(kShiftBit | kAltBit | kCtrlBit)) != 0) Fail("unknown modifier bits were taken");
    if (KeyName(b.Key).empty()) Fail("a binding to a key without a name was taken");
    if (KeyComboText(b).empty()) Fail("a binding has no text");
  }
  const auto bytes = EncodeOptions(options);
  TOptions again;
  if (!DecodeOptions(bytes.data(), again)) Fail("the record it was read as cannot be read back");
  if (again.MusicOn != options.MusicOn || again.SoundOn != options.SoundOn || again.Speed != options.Speed ||
      again.FullScreen != options.FullScreen || again.KeyBindings != options.KeyBindings)
    Fail("the record does not read back the same");
  return 0;
}
