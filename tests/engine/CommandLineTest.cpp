// The command-line kit: the whole number rule (never wrapped, never signed)
// and the words of a command line, with errors that name the option.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/CommandLine.h"

namespace {

// Each case parses Text against Lo to Hi inclusive. For example, "007" within 1 to 8 gives 7, so
// leading zeros are taken, while signs, spaces, a decimal point, hex and exponents are refused.
TEST(WholeNumber, TakesDigitsWithinTheRangeOnly) {
  const struct {
    const char* Text;
    std::uint64_t Lo, Hi;
    bool Ok;
    std::uint64_t Value;
  } cases[] = {
      {"0", 0, 10, true, 0},
      {"10", 0, 10, true, 10},
      {"007", 1, 8, true, 7},
      {"18446744073709551615", 0, UINT64_MAX, true, UINT64_MAX},
      {"2147483647", 1, INT32_MAX, true, INT32_MAX},
      {"11", 0, 10, false, 0},
      {"0", 1, 10, false, 0},
      {"2", 0, 1, false, 0},  // a bound below the digit's own value
      {"9", 0, 1, false, 0},
      {"2147483648", 1, INT32_MAX, false, 0},
      {"18446744073709551616", 0, UINT64_MAX, false, 0},  // one past: must not wrap to 0
      {"99999999999", 1, INT32_MAX, false, 0},            // wraps to 1215752191 as a 32-bit cast
      {"99999999999999999999999", 0, UINT64_MAX, false, 0},
      {"", 0, 10, false, 0},
      {"-1", 0, UINT64_MAX, false, 0},
      {"+1", 0, 10, false, 0},
      {" 1", 0, 10, false, 0},
      {"1 ", 0, 10, false, 0},
      {"1.5", 0, 10, false, 0},
      {"0x10", 0, 100, false, 0},
      {"1e3", 0, 10000, false, 0},
  };
  for (const auto& c : cases) {
    const std::optional<std::uint64_t> n = ParseWholeNumber(c.Text, c.Lo, c.Hi);
    EXPECT_EQ(n.has_value(), c.Ok) << '"' << c.Text << '"';
    // Value is compared only when both the parse and the case say it succeeded, so a wrong success
    // flag is reported once, above.
    if (n && c.Ok) {
      EXPECT_EQ(*n, c.Value) << c.Text;
    }
  }
}

// The errors a command line gives, for a program that reads --level (1 to
// 99), --seeds (a list), --name and --fast.
std::string ErrorOf(std::vector<std::string> words) {
  // The program name stands as argv[0]. ValuesAreTakenInOrder shows that Next does not return it
  // as an option.
  words.insert(words.begin(), "program");
  std::vector<char*> argv;
  // The pointers point into words, which is not resized and outlives line.
  for (std::string& w : words) argv.push_back(w.data());
  TCommandLine line(static_cast<int>(argv.size()), argv.data());
  try {
    // The first TUsageError ends the loop, so later words are never read. For {"--slow",
    // "--level"}, only the unknown option is reported, not the missing level value.
    while (line.Next()) {
      if (line.Is("--fast")) continue;
      if (line.Is("--level")) line.Number<int>(1, 99);
      else if (line.Is("--seeds")) line.WholeNumbers(0, UINT64_MAX);
      else if (line.Is("--name")) line.Value();
      else line.Unknown();
    }
  } catch (const TUsageError& e) {
    return e.what();
  }
  // An empty string means the whole line was accepted.
  return "";
}

TEST(CommandLine, ErrorsNameTheOptionAndTheRange) {
  const struct {
    std::vector<std::string> Words;
    const char* Error;
  } cases[] = {
      {{"--fast", "--level", "5", "--name", "x", "--seeds", "1,2,18446744073709551615"}, ""},
      {{"--level", "100"}, "--level needs a whole number from 1 to 99, not 100"},
      {{"--level", "-1"}, "--level needs a whole number from 1 to 99, not -1"},
      {{"--level"}, "--level needs a value"},
      {{"--name"}, "--name needs a value"},
      {{"--seeds", "1,-1"}, "--seeds needs whole numbers from 0 to 18446744073709551615 separated by commas, not 1,-1"},
      {{"--seeds", "1,,2"}, "--seeds needs whole numbers from 0 to 18446744073709551615 separated by commas, not 1,,2"},
      {{"--seeds", "1,"}, "--seeds needs whole numbers from 0 to 18446744073709551615 separated by commas, not 1,"},
      {{"--seeds", ""}, "--seeds needs whole numbers from 0 to 18446744073709551615 separated by commas, not "},
      {{"--slow", "--level"}, "unknown option --slow"},
  };
  // The first word names the failing case.
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.Words), c.Error) << c.Words[0];
}

TEST(CommandLine, ValuesAreTakenInOrder) {
  // Next yields --seeds, and WholeNumbers takes "3,1,2". Next then yields --name, and Value takes
  // "--level" as its text. The third Next yields the second --level, with 7 as its number.
  std::vector<std::string> words = {"program", "--seeds", "3,1,2", "--name", "--level", "--level", "7"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  TCommandLine line(static_cast<int>(argv.size()), argv.data());
  ASSERT_TRUE(line.Next());
  // The numbers keep their order on the line; they are not sorted.
  EXPECT_EQ(line.WholeNumbers(0, 9), (std::vector<std::uint64_t>{3, 1, 2}));
  ASSERT_TRUE(line.Next());
  EXPECT_EQ(line.Option(), "--name");
  EXPECT_EQ(line.Value(), "--level");  // a value may look like an option
  ASSERT_TRUE(line.Next());
  EXPECT_EQ(line.Number<std::int32_t>(1, INT32_MAX), 7);
  // All seven words have been consumed, so there is nothing left to return.
  EXPECT_FALSE(line.Next());
}

}  // namespace
