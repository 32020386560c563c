// The yes/no question: the caller sets lblQuestion's caption, shows it
// modally and reads mrYes or mrNo (any other way of closing gives neither,
// which callers treat as No).
#pragma once

#include "platform/Form.h"

class TfrmYesNo : public TForm {
 public:
  explicit TfrmYesNo(TWindow& host);

  TLabel& lblQuestion;
  TClickArea* pbYes = nullptr;
  TClickArea* pbNo = nullptr;

 protected:
  void FormShow() override;
};

// Asks `question` over the dialog host window; true only for Yes.
bool AskYesNo(const std::string& question);
// The same, giving how it closed: mrYes, mrNo, or mrCancel for Esc (and
// when there is no window to ask over), for a caller where Esc must lose
// nothing.
int AskQuestion(const std::string& question);
