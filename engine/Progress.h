// A game from start to end: new game, designer play, level start and set-up,
// hidden ladders, level completion, game over, and the cheat effects.
#pragma once

#include "engine/Global.h"

void NewGame();
void PlayDesignerLevel();
// A practice game of Game.MapSetName from Game.Level, as the designer's test
// play starts one, marked Game.Practice: never offered to the high-score
// table and never saved.
void PractiseLevel();
void StartNextLevel();
void LevelSetUp();
void ShowHiddenLadders();
void LevelComplete();
void FinishGame();
// The skip-level and extra-life commands.
void SkipLevel();
void ExtraLife();
