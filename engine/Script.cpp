#include "engine/Script.h"

#include <sstream>

#include "engine/Commands.h"

namespace {
constexpr std::int64_t kMaxFrame = 2147483647;
}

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
    if (line.find('\0') != std::string::npos) return fail("holds a NUL byte");
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string frameText, command, extra;
    if (!(words >> frameText)) continue;
    if (!(words >> command) || (words >> extra)) return fail("expected FRAME COMMAND");
    std::int64_t frame = 0;
    for (const char ch : frameText) {
      if (ch < '0' || ch > '9' || frame > kMaxFrame) return fail("frame must be a whole number from 1, not " + frameText);
      frame = frame * 10 + (ch - '0');
    }
    if (frame < 1 || frame > kMaxFrame) return fail("frame must be a whole number from 1, not " + frameText);
    const int c = CommandFromId(command.c_str());
    if (c < 0 || CommandNeedsWindow(static_cast<std::uint8_t>(c))) return fail("unknown command " + command);
    if (frame < last) return fail("frame " + frameText + " comes before frame " + std::to_string(last));
    last = static_cast<std::int32_t>(frame);
    out.Lines.push_back({last, static_cast<std::uint8_t>(c)});
  }
  out.Ok = true;
  return out;
}

void TScriptPlayer::BeforeFrame() {
  ++frame_;
  for (; next_ < lines_.size() && lines_[next_].Frame <= frame_; ++next_) ApplyCommand(lines_[next_].Command);
}
