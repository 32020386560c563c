/*
 * Builds the yes/no confirmation window and the two helpers that ask a question over the dialog
 * host window. The constructor lays the question label and two lit buttons over the picture
 * background. FormShow lights the button that DefaultResult names. AskQuestion sets that field
 * before ShowModal and folds every close result into yes, no or cancel.
 */
#include "dialogs/YesNo.h"

namespace {
TFont QuestionFont() {
  TFont f;
  f.HeightPx = 11;
  f.Style = fsBold | fsItalic;
  f.Color = TColor{246, 178, 38};
  return f;
}
}  // namespace

TfrmYesNo::TfrmYesNo(TWindow& host)
    : TForm(host, "Confirmation", 197, 138), lblQuestion(Add<TLabel>(4, 40, 193, 45, QuestionFont())) {
  Background = LoadFormPicture("YesNo.png");
  lblQuestion.Alignment = taCenter;
  lblQuestion.WordWrap = true;
  lblQuestion.Transparent = true;
  lblQuestion.SetCaption("Do you really want to delete this level map?");
  const TBitmap lit = LoadFormPicture("RoundLit.png");
  pbYes = &AddButton(
      54, 86, lit, [this] { Close(mrYes); }, 1);
  pbYes->Name = "pbYes";
  pbNo = &AddButton(
      108, 86, lit, [this] { Close(mrNo); }, 2);
  pbNo->Name = "pbNo";
  ArrowsChooseButtons = true;
  OnKeyDown = [this](const TKeyEvent& e) {
    // Key 27 is Esc, which closes with mrCancel, so it gives neither Yes nor No.
    if (e.Key == 27) Close(mrCancel);
  };
}

void TfrmYesNo::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  // Any value other than mrYes lights No.
  FocusButton(DefaultResult == mrYes ? pbYes : pbNo);
}

int AskQuestion(const std::string& question, bool defaultYes) {
  TWindow* host = DialogHostWindow();
  if (!host) return mrCancel;
  TfrmYesNo dialog(*host);
  dialog.lblQuestion.SetCaption(question);
  dialog.DefaultResult = defaultYes ? mrYes : mrNo;
  const int answer = dialog.ShowModal();
  // Any other close result is reported as mrCancel, so callers only ever see three answers.
  return answer == mrYes || answer == mrNo ? answer : mrCancel;
}

bool AskYesNo(const std::string& question, bool defaultYes) { return AskQuestion(question, defaultYes) == mrYes; }
