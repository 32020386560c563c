// The level organizer's help: one document.
#pragma once

#include "dialogs/Help.h"

class TfrmHelp4 : public THelpForm {
 public:
  explicit TfrmHelp4(TWindow& host);
};
