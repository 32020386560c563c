// The rules' host for tests: records every call the rules (and the dialogs)
// make to the window instead of showing, sounding or drawing anything.
#pragma once

#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Host.h"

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
  void StartPlayLevelTimer() override { ++PlayTimerStarts; }
  void Refuse(const std::string& reason) override {
    PlaySound(sndIllegalAction);
    Refusals.push_back(reason);
  }

  std::vector<int> Sounds;
  std::vector<TCell> DrawnCells;
  std::vector<std::string> Messages;
  std::vector<std::string> Refusals;
  int Rebuilds = 0;
  int HighScoreOffers = 0;
  int PlayTimerStarts = 0;
};
