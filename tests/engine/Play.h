// Helpers for scenario tests that play a small text level frame by frame
// through the same steps the play window runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "engine/Commands.h"
#include "engine/Frame.h"
#include "engine/Global.h"
#include "engine/Progress.h"
#include "engine/Random.h"

// Level rows drawn short: each row is padded with empty space to 28 columns.
inline std::vector<std::string> Art(std::vector<std::string> lines) {
  for (auto& l : lines) l.resize(kCols, '.');
  return lines;
}

// The generator the scenario frames draw from; reseeded by StartPlay.
inline TRandom& PlayRng() {
  static TRandom rng(1);
  return rng;
}

// Sets the level up as the opening iris does and leaves it ready for the
// first command (rows not given are solid floor).
inline void StartPlay(const std::vector<std::string>& rows) {
  LoadTiles(rows);
  Game.Level = 1;
  Game.Lives = 5;
  LevelSetUp();
  Game.State = gsReady;
  PlayRng().Seed(1);
}

inline void Frames(int n) {
  for (int i = 0; i < n; ++i) RunFrame(PlayRng());
}

// Runs frames until done() holds; gives the number of frames run, or -1 when
// it did not happen within limit frames.
inline int FramesUntil(const std::function<bool()>& done, int limit = 2000) {
  for (int i = 1; i <= limit; ++i) {
    RunFrame(PlayRng());
    if (done()) return i;
  }
  return -1;
}

inline TCell HeroCell() { return PixelToCell(Game.Hero.X, Game.Hero.Y); }
inline TCell GuardCell(int i) { return PixelToCell(Game.Guards[i].X, Game.Guards[i].Y); }
