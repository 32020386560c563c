/*
 * Test helpers that put the engine's globals into a known state. Text rows become CurrentLevel
 * tiles with flags recomputed, and ResetGame clears Game and CurrentLevel and installs a recording
 * host. Small builders place actors, make holes and encode level sets, and AsPlayer runs a check
 * without root rights.
 */
#include "Fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/Levels.h"
#include "engine/TextLevels.h"

void LoadTiles(const std::vector<std::string>& rows) {
  for (int r = 0; r < kRows; ++r) {
    // Rows past the end of the given list become a full row of '='. A given row of the wrong width
    // throws before any of its tiles are written.
    const std::string row = r < static_cast<int>(rows.size()) ? rows[r] : std::string(kCols, '=');
    if (row.size() != static_cast<size_t>(kCols))
      throw std::invalid_argument("fixture row " + std::to_string(r) + " is not 28 wide");
    for (int c = 0; c < kCols; ++c) {
      const int t = TileFromChar(row[c]);
      if (t < 0) throw std::invalid_argument("fixture tile '" + std::string(1, row[c]) + "'");
      CurrentLevel.Tiles[r][c] = static_cast<std::uint8_t>(t);
    }
  }
  // Cell flags are derived from the tiles, so they are rebuilt once, after the whole grid is
  // written.
  RecomputeCellFlags();
}

void ResetGame(TRecordingHost& host) {
  Game = TGameRecord{};
  CurrentLevel = TLevelMap{};
  ResetGameForPlayWindow();
  RedrawBackground = false;
  SetHost(&host);
}

std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PutOnCell(TActor& actor, int row, int col) {
  const TPoint p = CellToPixel(row, col);
  actor.X = p.X;
  actor.Y = p.Y;
}

THole HoleAboutToFill(int row, int col) {
  THole h;
  h.Row = row;
  h.Col = col;
  h.Digging = false;
  h.Closing = true;
  h.Phase = 2;
  h.Tick = 1;
  return h;
}

TLevelMap QuickLevel(int n, std::int32_t status) {
  TLevelMap l;
  for (auto& row : l.Tiles) row.fill(tlFloor);
  l.Tiles[0].fill(tlEmpty);
  l.Tiles[0][0] = tlCavewright;
  l.Tiles[0][1] = tlTreasure;
  l.Tiles[5][n] = tlLadder;
  l.Status = status;
  l.Reserved[3] = static_cast<std::uint8_t>(n);
  return l;
}

std::string SetBytes(const std::vector<TLevelMap>& levels) {
  std::string bytes(levels.size() * kLevelRecordSize, '\0');
  for (size_t i = 0; i < levels.size(); ++i)
    EncodeLevel(levels[i], reinterpret_cast<std::uint8_t*>(bytes.data()) + i * kLevelRecordSize);
  return bytes;
}

bool AsPlayer(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  const pid_t child = fork();
  if (child == 0) {
    // The group is dropped before the user, because after setuid the child could no longer change
    // its group. The exit code carries the result, and stderr is flushed by hand because _exit
    // skips stdio flushing.
    const bool ok = setgid(65534) == 0 && setuid(65534) == 0 && check();
    std::fflush(stderr);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  // A failed fork (a negative child) or a child that did not exit normally counts as a failed
  // check.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
