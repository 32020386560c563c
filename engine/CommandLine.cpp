/*
 * Parses whole numbers for the command line and the text files, and walks a TCommandLine's words.
 * Each bad or missing value becomes a TUsageError whose text names the option. Next sets the
 * current option. Value, WholeNumber and WholeNumbers then consume the word after it, so an
 * option's values must be taken before the next call to Next.
 */
#include "engine/CommandLine.h"

#include <cstdio>

namespace {

std::string RangeText(std::uint64_t lo, std::uint64_t hi) { return std::to_string(lo) + " to " + std::to_string(hi); }

}  // namespace

std::optional<std::uint64_t> ParseWholeNumber(std::string_view text, std::uint64_t lo, std::uint64_t hi) {
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    // Past hi already: the rest of the digits cannot bring it back.
    if (digit > hi || v > (hi - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  // The low bound can only be checked at the end, since a prefix may lie below it. Leading zeros
  // are accepted: "007" gives 7.
  if (v < lo) return std::nullopt;
  return v;
}

bool TCommandLine::Next() {
  if (next_ >= words_.size()) return false;
  option_ = words_[next_++];
  return true;
}

std::string TCommandLine::Value() {
  // This throws when the option is the last word.
  if (next_ >= words_.size()) throw TUsageError(option_ + " needs a value");
  return words_[next_++];
}

std::uint64_t TCommandLine::WholeNumber(std::uint64_t lo, std::uint64_t hi) {
  const std::string value = Value();
  const std::optional<std::uint64_t> n = ParseWholeNumber(value, lo, hi);
  if (!n) throw TUsageError(option_ + " needs a whole number from " + RangeText(lo, hi) + ", not " + value);
  return *n;
}

std::vector<std::uint64_t> TCommandLine::WholeNumbers(std::uint64_t lo, std::uint64_t hi) {
  const std::string value = Value();
  std::vector<std::uint64_t> out;
  size_t from = 0;
  for (;;) {
    const size_t comma = value.find(',', from);
    // An empty item, as in "1,,2" or with a trailing comma, fails the parse and rejects the whole
    // value.
    const std::string_view item =
        std::string_view(value).substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    const std::optional<std::uint64_t> n = ParseWholeNumber(item, lo, hi);
    if (!n)
      throw TUsageError(option_ + " needs whole numbers from " + RangeText(lo, hi) + " separated by commas, not " +
                        value);
    out.push_back(*n);
    if (comma == std::string::npos) return out;
    from = comma + 1;
  }
}

void TCommandLine::Unknown() const { throw TUsageError("unknown option " + option_); }

int ReportUsageError(const char* program, const TUsageError& error, const char* usage) {
  std::fprintf(stderr, "%s: %s\n%s", program, error.what(), usage);
  // The usage text is printed as given, with nothing added after it.
  return 2;
}
