// The credits picture with one Done button. The Extras menu closes itself
// when the credits close, so the player is straight back at the play window.
#pragma once

#include "platform/Form.h"

class TfrmCredits : public TForm {
 public:
  explicit TfrmCredits(TWindow& host);
  TClickArea* pbDone = nullptr;

 protected:
  void FormShow() override;
};
