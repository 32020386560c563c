// A level map set file (.lms) as every reader of a set's records takes it:
// the records themselves, `cavewright-levels dump` (whose text must build
// back into the same records when every tile is one a set stores), `check`
// and the designer's report, the solver's sense of distance, the level
// picker's pages and the organizer's edits, and the game's set-up of each
// level, after which the game record must be sound.
#include <cstring>

#include "engine/Global.h"
#include "engine/LevelCheck.h"
#include "engine/LevelList.h"
#include "engine/Levels.h"
#include "engine/Progress.h"
#include "engine/TextLevels.h"
#include "engine/Validation.h"
#include "fuzz/FuzzSupport.h"

namespace {
fuzz::THost host;
constexpr std::size_t kSearchedLevels = 3;

void Fail(const char* what, std::size_t level) {
  std::fprintf(stderr, "fuzz: level %zu: %s\n", level + 1, what);
  std::abort();
}

bool StoredTilesOnly(const TLevelMap& level) {
  for (const auto& row : level.Tiles)
    for (const std::uint8_t t : row)
      if (t > tlCavewright) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t tail = 0;
  const std::vector<TLevelMap> levels = DecodeLevelSet(data, size, &tail);
  if (levels.size() != size / kLevelRecordSize || tail != size % kLevelRecordSize) Fail("wrong record count", 0);

  // Dump and build: the records come back byte for byte.
  const TTextParseResult text = ParseTextLevels(FormatTextLevels(levels));
  bool allStored = true;
  for (const TLevelMap& l : levels) allStored = allStored && StoredTilesOnly(l);
  if (allStored) {
    if (!text.Ok) Fail(("its dump does not build: " + text.Error).c_str(), 0);
    if (text.Levels != levels) Fail("its dump builds into other records", 0);
  }

  SetHost(&host);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const TLevelMap& level = levels[i];
    std::uint8_t bytes[kLevelRecordSize];
    EncodeLevel(level, bytes);
    if (std::memcmp(bytes, data + i * kLevelRecordSize, kLevelRecordSize) != 0) Fail("does not encode back", i);

    // The game sets the level up as the opening iris does.
    Game = TGameRecord{};
    ResetGameForPlayWindow();
    CurrentLevel = level;
    Game.Level = 1;
    Game.LevelCount = 1;
    Game.Lives = 5;
    LevelSetUp();
    Game.State = gsReady;
    fuzz::CheckFrame(0);

    // The searches cost a thousand times the decoding: the first levels
    // get them, which is where the fuzzer's changes land once it has
    // learnt that the rest adds nothing.
    if (i >= kSearchedLevels) continue;
    const TLevelCheck check = CheckLevel(level.Tiles);
    (void)ReachabilityFindings(level.Tiles);
    const TValidationCounts counts = CountForValidation(level.Tiles);
    const std::vector<std::string> report = BuildReport(counts, check.Warnings);
    if (LevelNeedsReport(counts) && report.empty()) Fail("needs a report but has none", i);
    (void)DistanceToGoal(level.Tiles);
  }

  // The picker's pages and the organizer's edits, steered by the first bytes.
  TLevelList list;
  list.Levels = levels;
  for (int p = 0; p < list.PageCount(); ++p) (void)list.PageCaption(p);
  if (size >= 2 && !levels.empty()) {
    list.Selection = 1 + data[0] % list.Count();
    (void)list.MoveSelection(1 + data[1] % list.Count());
    int from = 0;
    if (!list.DeleteSelection(from)) Fail("a selected level cannot be deleted", 0);
    if (list.Count() != static_cast<int>(levels.size()) - 1) Fail("deleting did not take one level out", 0);
    (void)list.ResetSolved();
    for (const TLevelMap& l : list.Levels)
      if (l.Status > 1) Fail("a solved level stayed solved after the reset", 0);
  }
  SetHost(nullptr);
  return 0;
}
