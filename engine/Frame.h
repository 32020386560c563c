// The game-changing steps of one frame of the play window, without drawing.
// The play window interleaves them with its drawing; the simulator runs them
// as they are. The order is the frame's order.
#pragma once

#include "engine/Global.h"
#include "engine/Random.h"

// Steps 2-4: whether Background must be copied over BackBuffer this frame
// (RedrawBackground, loading or ending), then the iris: opening (and the level
// set-up when it is fully open) or closing (and reading the next level).
// The play window copies Background and draws the iris between the two calls.
bool FrameNeedsBackgroundCopy();  // clears RedrawBackground
void FrameAdvanceIris();

// Steps 8, 10-12 in order: holes, hero, guards, guard touch. The play window
// draws the open holes between the two halves; FrameUpdateActors is both.
void FrameUpdateHoles(TRandom& rng);
void FrameUpdateMovers(TRandom& rng);
void FrameUpdateActors(TRandom& rng);

// Drawing-time bookkeeping that changes the game:
bool FrameShowsActors();   // guards and hero are drawn in this state
bool FrameShowsHoles();    // holes are drawn in this state
void FrameBlinkHero();     // step 6 blink counter; sets HeroVisible
void FrameCountUpScore();  // step 8 of drawing: one portion of PendingScore
int FrameGameOverImage();  // step 10: frame to draw (-1: none), then advances
int GameOverImage();       // the same frame without advancing

// Frames that may be left out: how many of the next frames would change
// nothing that is drawn and nothing of the game but the blink counter of a
// level waiting for its first move (the frame that flips the hero is not
// one of them). kStillForever: every frame until a command or a timer
// changes the game (paused, over with its animation done, not started,
// designing, nothing left to count up). 0 while anything moves.
constexpr int kStillForever = 1 << 30;
int StillFrames();
// What `frames` frames that StillFrames allowed to leave out would have
// done: the blink counter counted down.
void SkipStillFrames(int frames);

// A whole frame without drawing: what the simulator and benchmarks run.
void RunFrame(TRandom& rng);
