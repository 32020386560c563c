// Text levels, as `cavewright-levels build` and `check` read them. A text
// that is taken holds only tiles a set stores; formatted again it reads back
// into the same levels, and its records encode and decode unchanged; the
// checker looks at every level. A text that is refused names its line.
#include <cstring>

#include "engine/LevelCheck.h"
#include "engine/Levels.h"
#include "engine/TextLevels.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TTextParseResult parsed = ParseTextLevels(text);
  if (!parsed.Ok) {
    if (parsed.Error.rfind("line ", 0) != 0 || !parsed.Levels.empty()) fuzz::Fail("a refusal that names no line");
    return 0;
  }
  for (const TLevelMap& level : parsed.Levels) {
    for (const auto& row : level.Tiles)
      for (const std::uint8_t t : row)
        if (t > tlCavewright) fuzz::Fail("a tile that exists only in play was taken");
    std::uint8_t bytes[kLevelRecordSize];
    EncodeLevel(level, bytes);
    TLevelMap back;
    DecodeLevel(bytes, back);
    if (!(back == level)) fuzz::Fail("a level does not come back through its record");
    (void)CheckLevel(level.Tiles);
  }
  const TTextParseResult again = ParseTextLevels(FormatTextLevels(parsed.Levels));
  if (!again.Ok) fuzz::Fail(("the formatted text is refused: " + again.Error).c_str());
  if (again.Levels != parsed.Levels) fuzz::Fail("the formatted text reads back into other levels");
  return 0;
}
