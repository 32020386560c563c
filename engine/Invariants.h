// What must hold of the game record after every frame, whatever the level
// bytes and the keys pressed: the check shared by the rules fuzzer
// (fuzz/fuzz_rules.cpp), the soak (tools/soak_main.cpp) and the tests.
#pragma once

#include <string>

// Empty when the game record is sound after a frame; otherwise what is
// wrong, naming the field and its value. Checked:
// - the game state is one of the game's states; a paused game resumes into
//   a state a game can pause in;
// - lives, score, points still counting up, level numbers and the set's
//   level count are not negative; 0 to 5 guards; the level played lies in
//   the set from its loading until the iris closes on it;
// - the iris lies between closed and open;
// - at most 20 holes, each on the grid below the top row;
// - while the level is on screen (ready, playing, digging, paused): every
//   guard and the hero, once a level has placed him, on the 28 x 16 grid,
//   on a row or a column line, exactly on a cell between steps, with a
//   known state and a step of 0 to 2; the chests left equal the chests on
//   the grid plus those the guards carry; the cell flags are those of the
//   tiles.
std::string GameInvariantFault();
