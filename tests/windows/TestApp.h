// The one application object shared by every window test in this binary:
// created on first use, kept until the program ends. Tests that change its
// clock, message handler or active state put them back when done.
#pragma once

#include <memory>

#include "platform/App.h"

inline TApplication& TestApplication() {
  static std::unique_ptr<TApplication> owned;
  if (!TApplication::Instance()) {
    owned = std::make_unique<TApplication>();
    owned->StartGamepads();  // the program starts them after its first picture
  }
  return *TApplication::Instance();
}
