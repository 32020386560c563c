// Shared helpers for the headless engine tests: load a level from text into
// the game, record what the rules ask of the window.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Host.h"

// Records every call the rules make to the window.
class TRecordingHost : public TGameHost {
 public:
  void PlaySound(int n) override { Sounds.push_back(n); }
  void DrawCell(int row, int col) override { DrawnCells.push_back({row, col}); }
  void RebuildBackground() override {
    ++Rebuilds;
    RedrawBackground = true;
  }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  void OfferHighScore() override { ++HighScoreOffers; }

  std::vector<int> Sounds;
  std::vector<TCell> DrawnCells;
  std::vector<std::string> Messages;
  int Rebuilds = 0;
  int HighScoreOffers = 0;
};

// Puts 16 rows of 28 text-level characters into CurrentLevel.Tiles (rows
// given may be fewer than 16: the rest are filled with solid floor '=').
void LoadTiles(const std::vector<std::string>& rows);
// Resets Game to a fresh play-window state and installs the host.
void ResetGame(TRecordingHost& host);

// Whole files as bytes, for checking what was written byte for byte.
std::string ReadBytes(const std::filesystem::path& p);
void WriteBytes(const std::filesystem::path& p, const std::string& bytes);

// Puts an actor exactly on a cell.
void PutOnCell(TActor& actor, int row, int col);
// A hole at (row, col) one update away from having filled in.
THole HoleAboutToFill(int row, int col);
