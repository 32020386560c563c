// A recorded game: "FRAME COMMAND" lines, as cavewright-sim reads them and the
// play window plays them back. Frame 1 is the first frame after the level was
// started; a command applies as a key press just before its frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TScriptLine {
  std::int32_t Frame = 0;
  std::uint8_t Command = 0;
};

// The largest recording read: far more commands than a game ever takes.
constexpr std::uintmax_t kMaxScriptBytes = 16u * 1024 * 1024;

struct TScriptParse {
  bool Ok = false;
  std::vector<TScriptLine> Lines;
  std::string Error;  // "line N: ..." when !Ok
};

// Blank lines and comments (from '#' to the end of the line, whatever they
// hold but a NUL byte) are skipped; outside a comment, spaces and tabs
// separate the words, a line may end in CR LF, and any other control
// character is refused. Frames never go back; only the commands that need no
// window are taken.
TScriptParse ParseScript(const std::string& text);

// Plays a script into the game: call BeforeFrame before each frame runs.
class TScriptPlayer {
 public:
  explicit TScriptPlayer(std::vector<TScriptLine> lines) : lines_(std::move(lines)) {}
  void BeforeFrame();
  // Every line has been applied.
  bool Done() const { return next_ >= lines_.size(); }
  std::int32_t Frame() const { return frame_; }
  std::int32_t LastFrame() const { return lines_.empty() ? 0 : lines_.back().Frame; }

 private:
  std::vector<TScriptLine> lines_;
  size_t next_ = 0;
  std::int32_t frame_ = 0;
};
