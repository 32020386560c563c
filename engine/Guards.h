// Guards: scheduling, the chase planner, moves, traps, chests, touching the hero.
#pragma once

#include "engine/Global.h"
#include "engine/Random.h"

// Inclusive pixel rectangle: in BoxesOverlap, boxes that only share an edge column or row still
// overlap, e.g. one with Right 19 and one with Left 19.
struct TBox {
  int Left, Top, Right, Bottom;  // inclusive
};

// Updates guards 1..GuardCount, with the count clamped to 0..5.
void UpdateGuards(TRandom& rng);
void UpdateGuard(int i, TRandom& rng);
std::uint8_t ChooseGuardDirection(int i);
bool TryGuardMove(int i, std::uint8_t& dir, std::uint8_t& newState);
bool GuardBlocked(int i, std::uint8_t dir);
bool BoxesOverlap(const TBox& a, const TBox& b);
bool HeroAt(int row, int col);
int GuardAt(int row, int col);
bool HeroBelowOnLadder(int row, int col);
bool LadderChase(int row, int col, std::uint8_t& dir);
bool PitBetween(int row, int c1, int c2);
int DescentDepth(int row, int col);
int ClimbHeight(int row, int col);
// nested is true only when one planner calls the other, so PlanDescent and PlanClimb fall back to
// each other at most once.
bool PlanDescent(int row, int col, std::uint8_t& dir, bool nested);
bool PlanClimb(int row, int col, std::uint8_t& dir, bool nested);
bool GuardTouchesHero(int i);
void CheckGuardTouch();
int GuardImage(int i);
