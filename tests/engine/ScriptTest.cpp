// Recorded games: the script text (comments, errors that name the line) and
// playing it into the game frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/Commands.h"
#include "engine/Global.h"
#include "engine/Script.h"

namespace {

TEST(Script, ParsesLinesAndComments) {
  // Each line is FRAME COMMAND. Blank lines and # comments are skipped. Leading spaces, tabs and a
  // CR before the newline are accepted. Bytes inside a comment are not checked. Two lines may
  // share a frame.
  const TScriptParse p = ParseScript(
      "# a recorded solution\n"
      "\n"
      "65 cmdMoveRight\r\n"
      "  70\tcmdDigLeft   # dig before the guard comes\n"
      "70 cmdNone\n"
      "71 cmdMoveLeft # caf\x01 comment, \x1b[1m and \x7f are not read\n");
  ASSERT_TRUE(p.Ok) << p.Error;
  ASSERT_EQ(p.Lines.size(), 4u);
  EXPECT_EQ(p.Lines[0].Frame, 65);
  EXPECT_EQ(p.Lines[0].Command, cmdMoveRight);
  EXPECT_EQ(p.Lines[1].Command, cmdDigLeft);
  EXPECT_EQ(p.Lines[2].Frame, 70);
  EXPECT_EQ(p.Lines[2].Command, cmdNone);
  EXPECT_EQ(p.Lines[3].Frame, 71);
  EXPECT_EQ(p.Lines[3].Command, cmdMoveLeft);
}

TEST(Script, ErrorsNameTheLine) {
  const struct {
    std::string Text;
    const char* Error;
  } cases[] = {
      {"65 cmdMoveRight\n60 cmdMoveLeft\n", "line 2: frame 60 comes before frame 65"},
      {"65 cmdJump\n", "line 1: unknown command cmdJump"},
      {"65 cmdSpeedUp\n", "line 1: unknown command cmdSpeedUp"},
      {"0 cmdMoveLeft\n", "line 1: frame must be a whole number from 1, not 0"},
      {"-5 cmdMoveLeft\n", "line 1: frame must be a whole number from 1, not -5"},
      {"99999999999 cmdMoveLeft\n", "line 1: frame must be a whole number from 1, not 99999999999"},
      {"65\n", "line 1: expected FRAME COMMAND"},
      {"65 cmdMoveLeft now\n", "line 1: expected FRAME COMMAND"},
      {std::string("# ok\n65 cmd\0MoveLeft\n", 20), "line 2: holds a NUL byte"},
      {std::string("65 cmdMoveLeft # \0\n", 19), "line 1: holds a NUL byte"},
      // Outside a comment only spaces and tabs separate the words.
      {"65\vcmdMoveLeft\n", "line 1: holds a control character"},
      {"65 cmdMoveLeft\r # a CR before the end\n", "line 1: holds a control character"},
      {"65 cmdMoveLeft\x7f\n", "line 1: holds a control character"},
  };
  // Each message names the 1-based line. Any error leaves no lines at all, not the ones before it.
  // A frame too big for an int is shown as written.
  for (const auto& c : cases) {
    const TScriptParse p = ParseScript(c.Text);
    EXPECT_FALSE(p.Ok) << c.Text;
    EXPECT_EQ(p.Error, c.Error) << c.Text;
    EXPECT_TRUE(p.Lines.empty());
  }
}

TEST(Script, PlayerAppliesEachCommandBeforeItsFrame) {
  // Game is a global, so it is reset here. Otherwise state left by another test would decide what
  // the first move does.
  Game = TGameRecord{};
  Game.State = gsReady;
  // LastFrame is the highest frame in the script, here 4.
  TScriptPlayer player(ParseScript("2 cmdMoveLeft\n4 cmdMoveRight\n4 cmdMoveUp\n").Lines);
  EXPECT_EQ(player.LastFrame(), 4);
  // Each BeforeFrame call moves the counter on by one. It then applies every line with that frame,
  // in file order.
  player.BeforeFrame();  // frame 1: nothing yet
  EXPECT_EQ(Game.State, gsReady);
  player.BeforeFrame();  // frame 2: the first move starts the level
  EXPECT_EQ(Game.State, gsPlaying);
  EXPECT_EQ(Game.Hero.Dir, dirLeft);
  player.BeforeFrame();
  EXPECT_FALSE(player.Done());
  // Both commands at frame 4 are applied in file order, so cmdMoveUp runs last and its direction
  // is the one left.
  player.BeforeFrame();  // frame 4: both, in order
  EXPECT_EQ(Game.Hero.Dir, dirUp);
  EXPECT_TRUE(player.Done());
  EXPECT_EQ(player.Frame(), 4);
}

}  // namespace
