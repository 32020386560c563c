// The options file (Cavewright.opt) as the game reads it: its first 76
// bytes when it has that many, else the defaults. A record that is taken
// must hold only values in range and keys with a name, and must come back
// the same through its encoding.
#include <cstring>

#include "engine/Options.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < static_cast<std::size_t>(kOptionsSize)) return 0;  // read as missing: the defaults
  TOptions options;
  if (!DecodeOptions(data, options)) return 0;  // unreadable: the defaults, written anew
  if (options.Speed < 1 || options.Speed > 5) fuzz::Fail("a speed out of range was taken");
  if (SpeedIntervalMs(options.Speed) <= 0) fuzz::Fail("no frame interval");
  for (int k = 1; k <= kBindingCount; ++k) {
    const TKeyBinding& b = options.KeyBindings[k];
    if ((b.Shift & ~(kShiftBit | kAltBit | kCtrlBit)) != 0) fuzz::Fail("unknown modifier bits were taken");
    if (KeyName(b.Key).empty()) fuzz::Fail("a binding to a key without a name was taken");
    if (KeyComboText(b).empty()) fuzz::Fail("a binding has no text");
  }
  const auto bytes = EncodeOptions(options);
  TOptions again;
  if (!DecodeOptions(bytes.data(), again)) fuzz::Fail("the record it was read as cannot be read back");
  if (again.MusicOn != options.MusicOn || again.SoundOn != options.SoundOn || again.Speed != options.Speed ||
      again.FullScreen != options.FullScreen || again.KeyBindings != options.KeyBindings)
    fuzz::Fail("the record does not read back the same");
  return 0;
}
