/*
 * Shows the credits picture with a Done button; Enter (13) or Esc (27) also closes it with OK.
 */
#include "dialogs/Credits.h"

TfrmCredits::TfrmCredits(TWindow& host) : TForm(host, "Credits", 300, 200) {
  Background = LoadFormPicture("Credits.png");
  pbDone = &AddButton(
      128, 150, LoadFormPicture("RoundLit.png"), [this] { Close(mrOk); }, 1);
  pbDone->Name = "pbDone";
  OnKeyDown = [this](const TKeyEvent& e) {
    if (e.Key == 13 || e.Key == 27) Close(mrOk);
  };
}

void TfrmCredits::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
}
