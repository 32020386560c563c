// File and device failures that a caller does not handle travel as this
// exception to the event loop, which shows its text in a message box.
#pragma once

#include <stdexcept>
#include <string>

class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(const std::string& what) : std::runtime_error(what) {}
};
