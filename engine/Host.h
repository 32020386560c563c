// What the rules need from the window that shows them: sounds, redrawing a
// cell or the background, message boxes and the high-score offer. The play
// window implements it; tests and the simulator use a recording fake.
#pragma once

#include <string>

// Sound numbers passed to PlaySound.
enum TSound : int {
  sndStartGame = 0,
  sndGameOver = 1,
  sndButtonClick = 2,
  sndCollectTreasure = 3,
  sndIllegalAction = 4,
  sndLevelComplete = 5,
  sndKillCW = 6,
  sndDigHole = 7,
};

class TGameHost {
 public:
  virtual ~TGameHost() = default;
  virtual void PlaySound(int /*n*/) {}
  // Draws cell (row, col) of CurrentLevel into BackBuffer.
  virtual void DrawCell(int /*row*/, int /*col*/) {}
  // Redraws Background from the frame picture, the texts and every cell, and
  // sets RedrawBackground.
  virtual void RebuildBackground() {}
  // A message box with OK; blocks until dismissed.
  virtual void ShowMessage(const std::string& /*text*/) {}
  // The end of an eligible game: offer it to the high-score table.
  virtual void OfferHighScore() {}
  // The designer's Play: start the one-shot play-level timer, whose expiry
  // calls PlayDesignerLevel.
  virtual void StartPlayLevelTimer() {}
  // An action is refused: the buzz, and the reason where there is one (the
  // play window shows it in a notice; with sound off a refusal without a
  // reason shows "Illegal action").
  virtual void Refuse(const std::string& /*reason*/) { PlaySound(sndIllegalAction); }
};

// The host the rules talk to; a do-nothing host until one is installed.
TGameHost& Host();
void SetHost(TGameHost* host);  // nullptr restores the do-nothing host
