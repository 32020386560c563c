// The yes/no question: the caller sets lblQuestion's caption, shows it
// modally and reads mrYes or mrNo (any other way of closing gives neither,
// which callers treat as No). It opens with a default button lit, the one
// that loses nothing unless the caller says otherwise: Enter or Space takes
// the lit button, Tab and the arrows move the light, Esc answers neither.
#pragma once

#include "platform/Form.h"

class TfrmYesNo : public TForm {
 public:
  explicit TfrmYesNo(TWindow& host);

  TLabel& lblQuestion;
  TClickArea* pbYes = nullptr;
  TClickArea* pbNo = nullptr;
  // The button lit when the question opens: mrYes or mrNo.
  int DefaultResult = mrNo;

 protected:
  void FormShow() override;
};

// Asks `question` over the dialog host window; true only for Yes. No is lit
// at first unless `defaultYes`.
bool AskYesNo(const std::string& question, bool defaultYes = false);
// The same, giving how it closed: mrYes, mrNo, or mrCancel for Esc (and
// when there is no window to ask over), for a caller where Esc must lose
// nothing.
int AskQuestion(const std::string& question, bool defaultYes = false);
