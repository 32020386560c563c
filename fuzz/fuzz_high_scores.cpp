// A high-score file (High Scores/<set>.ten) as the game reads it: its first
// 400 bytes when it has that many, else an empty table. Every entry shows
// (name, score, level, date) and the table comes back through its encoding
// the same but for name lengths above 20, read as 20; then a finished game
// is entered into it as the game does, keeping the table in order around it.
#include <cstring>

#include "engine/HighScores.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < static_cast<std::size_t>(kHighScoreFileSize)) return 0;  // short: an empty table
  THighScoreTable table = DecodeHighScores(data);
  for (const THighScoreEntry& e : table) {
    if (e.Name().size() > static_cast<std::size_t>(kHighScoreNameMax)) fuzz::Fail("a name longer than 20");
    const std::string date = FormatHighScoreDate(e.Date);
    int y = 0, m = 0, d = 0;
    if (DecodeDate(e.Date, y, m, d) != !date.empty()) fuzz::Fail("a date shows though it is none, or the other way");
    if (!date.empty() && (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31))
      fuzz::Fail("a date out of the calendar");
  }
  auto bytes = EncodeHighScores(table);
  for (int k = 0; k < kHighScoreEntries; ++k) {
    std::uint8_t* at = bytes.data() + k * kHighScoreEntrySize;
    const std::uint8_t* was = data + k * kHighScoreEntrySize;
    if (at[0] != std::min<std::uint8_t>(was[0], kHighScoreNameMax)) fuzz::Fail("a name length does not come back");
    if (std::memcmp(at + 1, was + 1, kHighScoreEntrySize - 1) != 0) fuzz::Fail("an entry does not come back");
  }

  // A finished game at the level and score of the bytes after the table.
  std::int32_t level = 1, score = 0;
  if (size >= kHighScoreFileSize + 8u) {
    std::memcpy(&level, data + kHighScoreFileSize, 4);
    std::memcpy(&score, data + kHighScoreFileSize + 4, 4);
  }
  const THighScoreTable before = table;
  const int rank = PlaceHighScore(table, level, score, 40000.5);
  if (rank < 0 || rank > kHighScoreEntries) fuzz::Fail("a place outside the table");
  if (rank == 0) {
    if (EncodeHighScores(table) != EncodeHighScores(before)) fuzz::Fail("a game that beats no entry changed the table");
    return 0;
  }
  const THighScoreEntry& entered = table[static_cast<std::size_t>(rank - 1)];
  if (entered.Level != level || entered.Score != score || entered.Name() != "Unknown")
    fuzz::Fail("the entry is not the game");
  for (int k = 0; k < rank - 1; ++k) {
    const THighScoreEntry& e = before[static_cast<std::size_t>(k)];
    if (level > e.Level || (level == e.Level && score > e.Score))
      fuzz::Fail("the game went in below an entry it beats");
  }
  for (int k = rank; k < kHighScoreEntries; ++k) {
    const THighScoreEntry& now = table[static_cast<std::size_t>(k)];
    const THighScoreEntry& was = before[static_cast<std::size_t>(k - 1)];
    if (now.Score != was.Score || now.Level != was.Level || now.Name() != was.Name())
      fuzz::Fail("the entries below did not move down one");
  }
  return 0;
}
