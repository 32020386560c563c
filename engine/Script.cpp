/*
 * Turns a recording's text into frame-ordered commands and feeds them to the game one frame at a
 * time. ParseScript either accepts every line or returns no lines and an error naming the first
 * bad line. TScriptPlayer then counts frames and applies each command once its frame is reached,
 * so BeforeFrame must be called once per frame.
 */
#include "engine/Script.h"

#include <sstream>

#include "engine/CommandLine.h"
#include "engine/Commands.h"

namespace {
// The largest int32, so the casts to std::int32_t below keep every frame that passes the range
// check.
constexpr std::uint64_t kMaxFrame = 2147483647;

// Tab passes as a word separator, and bytes from 0x80 up do not count as control characters.
bool IsControl(char ch) { return (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7F; }
}  // namespace

TScriptParse ParseScript(const std::string& text) {
  TScriptParse out;
  std::istringstream in(text);
  std::string line;
  std::int64_t lineNo = 0;
  std::int32_t last = 0;
  const auto fail = [&](const std::string& why) {
    out.Lines.clear();
    out.Error = "line " + std::to_string(lineNo) + ": " + why;
    return out;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // A NUL byte says the file is no text at all, wherever it is.
    if (line.find('\0') != std::string::npos) return fail("holds a NUL byte");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A comment's bytes are not read: only what comes before it must be
    // words separated by spaces and tabs.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    for (const char ch : line)
      if (IsControl(ch)) return fail("holds a control character");
    std::istringstream words(line);
    std::string frameText, command, extra;
    if (!(words >> frameText)) continue;
    if (!(words >> command) || (words >> extra)) return fail("expected FRAME COMMAND");
    const std::optional<std::uint64_t> frame = ParseWholeNumber(frameText, 1, kMaxFrame);
    if (!frame) return fail("frame must be a whole number from 1, not " + frameText);
    const int c = CommandFromId(command.c_str());
    if (c < 0 || CommandNeedsWindow(static_cast<std::uint8_t>(c))) return fail("unknown command " + command);
    // Equal frames are allowed: several commands then share one frame and apply in file order.
    if (static_cast<std::int32_t>(*frame) < last)
      return fail("frame " + frameText + " comes before frame " + std::to_string(last));
    last = static_cast<std::int32_t>(*frame);
    out.Lines.push_back({last, static_cast<std::uint8_t>(c)});
  }
  out.Ok = true;
  return out;
}

void TScriptPlayer::BeforeFrame() {
  ++frame_;
  // With lines at frames 1, 1 and 3, the first call applies both frame-1 commands, the second call
  // applies none, and the third applies the last.
  for (; next_ < lines_.size() && lines_[next_].Frame <= frame_; ++next_) ApplyCommand(lines_[next_].Command);
}
