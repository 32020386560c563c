// The command lines of the game and its tools, read one way: a word at a
// time, each value checked as it is taken, and one kind of error, which the
// program says with its usage text before it ends with status 2. The whole
// number rule here is also the one of the text files that hold numbers
// (recordings, text levels, settings), so that a number means the same
// everywhere: digits only, and never wrapped.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// A command line that cannot be used; what() says why and names the option.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A whole decimal number of digits only (no sign, no spaces, no other
// characters) from lo to hi; nothing when it is not one or lies outside.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view text, std::uint64_t lo, std::uint64_t hi);

// Walks the words of a command line:
//
//   TCommandLine line(argc, argv);
//   while (line.Next())
//     if (line.Is("--trace")) trace = true;
//     else if (line.Is("--level")) level = line.Number<std::int32_t>(1, INT32_MAX);
//     else line.Unknown();
class TCommandLine {
 public:
  TCommandLine(int argc, char** argv) : words_(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)) {}

  // Moves to the next word, the option now read; false when none is left.
  bool Next();
  const std::string& Option() const { return option_; }
  bool Is(std::string_view name) const { return option_ == name; }

  // The word after the option, taken; "OPTION needs a value" when none is left.
  std::string Value();
  // The value as a whole number from lo to hi, else "OPTION needs a whole
  // number from LO to HI, not VALUE".
  std::uint64_t WholeNumber(std::uint64_t lo, std::uint64_t hi);
  template <class T>
  T Number(T lo, T hi) {
    static_assert(std::is_integral_v<T>);
    return static_cast<T>(WholeNumber(static_cast<std::uint64_t>(lo), static_cast<std::uint64_t>(hi)));
  }
  // The value as whole numbers from lo to hi separated by commas ("1,2,3").
  std::vector<std::uint64_t> WholeNumbers(std::uint64_t lo, std::uint64_t hi);

  // The option is none of the program's: "unknown option OPTION".
  [[noreturn]] void Unknown() const;

 private:
  std::vector<std::string> words_;
  size_t next_ = 0;
  std::string option_;
};

// Says a usage error on standard error as "PROGRAM: why", then the usage
// text; gives 2, the exit status of a command line that cannot be used.
int ReportUsageError(const char* program, const TUsageError& error, const char* usage);
