// TfrmNewHS, "New High Score": asks the name for a game that has just made
// the table. Releasing Enter (pressed in the dialog) or clicking OK stores
// the typed text in NewHighScoreName and closes it; there is no cancel, and
// Esc does nothing.
#pragma once

#include "platform/Form.h"
#include "platform/TextControls.h"

class TfrmNewHS : public TForm {
 public:
  explicit TfrmNewHS(TWindow& host);

  TEdit& edtName;
  TClickArea* pbOK = nullptr;

 protected:
  // Shapes and centres the window, empties the name box and gives it the
  // keyboard.
  void FormShow() override;

 private:
  void Accept();
  bool enterDown_ = false;
};
