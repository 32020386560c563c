// The hero: turning the player's standing request into moves, falls, digs,
// taking chests and leaving the level.
#pragma once

#include "engine/Global.h"

struct TMoveResult {
  bool Allowed = false;
  std::uint8_t NewState = 0;
  std::uint8_t Direction = dirNone;
};

void HeroUpdate();
TMoveResult ResolveMove(std::uint8_t d);
bool CanDigLeft(int row, int col);
bool CanDigRight(int row, int col);
bool GuardOverlapsCell(int row, int col);
// Index into the hero image list for the hero's state and step.
int HeroImage();
