// The define-keys dialog's help: one document in maroon.
#pragma once

#include "dialogs/Help.h"

class TfrmHelp3 : public THelpForm {
 public:
  explicit TfrmHelp3(TWindow& host);
};
