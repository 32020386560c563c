// Dug holes: digging, staying open, refilling; a guard or hero inside dies.
#pragma once

#include "engine/Global.h"
#include "engine/Random.h"

enum TDigSide : int { digLeft = 0, digRight = 1 };

void StartDig(TDigSide side, int heroRow, int heroCol);
void UpdateHoles(TRandom& rng);
void FreeHoles();
bool HeroInHole(const THole& h);
void KillGuard(int i, TRandom& rng);
TCell ChooseRebirthCell(TRandom& rng);
void KillHero();
int HoleImage(const THole& h);
