#include "records/NewHS.h"

#include "engine/HighScores.h"
#include "engine/Host.h"
#include "records/EntryFont.h"

namespace {
constexpr std::uint16_t kEnter = 13;
}  // namespace

TfrmNewHS::TfrmNewHS(TWindow& host)
    : TForm(host, "New High Score", 277, 211), edtName(Add<TEdit>(82, 128, 105, 21, RecordEntryFont())) {
  Background = LoadFormPicture("NewHS.png");
  edtName.Name = "edtName";
  edtName.MaxLength = kHighScoreNameMax;
  edtName.Color = clr::Black;
  pbOK = &AddButton(
      120, 156, LoadFormPicture("RoundLit.png"), [this] { Accept(); }, 1);
  pbOK->Name = "pbOK";
  // The name is confirmed by releasing Enter; a release whose press came
  // before the dialog opened (the key that ended the game) does not count.
  OnKeyDown = [this](const TKeyEvent& e) {
    if (e.Key == kEnter) enterDown_ = true;
  };
  OnKeyUp = [this](const TKeyEvent& e) {
    if (e.Key == kEnter && enterDown_) Accept();
  };
}

void TfrmNewHS::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  edtName.SetText("");
  SetFocus(&edtName);
  enterDown_ = false;
}

void TfrmNewHS::Accept() {
  if (Closing()) return;
  Host().PlaySound(sndButtonClick);
  NewHighScoreName = edtName.Text().substr(0, kHighScoreNameMax);
  Close(mrOk);
}
