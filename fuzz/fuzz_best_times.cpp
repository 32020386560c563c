// The best-times file (BestTimes.txt) as the game reads it: every line is
// either a time or kept as it stands; what it was read as must be written
// back and read again the same, times and kept lines alike, with nothing
// lost on the way.
#include <string>
#include <string_view>

#include "engine/BestTimes.h"
#include "engine/Levels.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxBestTimesBytes) return 0;  // refused unread, never written over
  const TBestTimes times = DecodeBestTimes(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [key, time] : times.Times) {
    if (!IsSafeMapSetName(key.first)) fuzz::Fail("a time of an unusable set name was taken");
    if (key.second < 1 || key.second > kMaxSetLevels) fuzz::Fail("a level out of range was taken");
    if (time.Frames < 1 || time.Speed < 1 || time.Speed > 5) fuzz::Fail("a time out of range was taken");
    if (PlayMs(time) < 0) fuzz::Fail("a negative play time");
  }
  const std::string encoded = EncodeBestTimes(times);
  const TBestTimes again = DecodeBestTimes(encoded);
  if (again.Times != times.Times) fuzz::Fail("the times do not read back the same");
  if (again.Kept != times.Kept) fuzz::Fail("the kept lines do not read back the same");
  return 0;
}
