// The designer's Ctrl+P: the level as drawn proved by the solver in a child
// process (design/Prove.h), the outcome in the status line, a solution
// found kept for the level (engine/Solutions.h).
#include "design/Designer.h"
#include "engine/BestTimes.h"
#include "engine/Host.h"
#include "engine/Options.h"
#include "engine/Solutions.h"

namespace {
// The outcome stays in the status line until something else is said there.
void SayForGood(TfrmDesigner& d, const std::string& text) {
  d.ShowStatus(text);
  d.tmrStatus.Stop();
}
}  // namespace

void TfrmDesigner::CancelProof(const std::string& reason) {
  if (!Proof.Running()) return;
  Proof.Cancel();
  ShowStatus(reason);
}

void TfrmDesigner::ProveLevel() {
  if (Proof.Running()) {
    CancelProof("Proof cancelled");
    return;
  }
  const TTileGrid tiles = Map.Tiles;
  const std::string set = Parms.MapSetName;
  const int level = Parms.Level;
  Proof.OnProgress = [this](int seconds) {
    SayForGood(*this, "Proving the level: " + std::to_string(seconds) + " s of " +
                          std::to_string(TLevelProof::Seconds) + " (Esc cancels)");
  };
  Proof.OnDone = [this, tiles, set, level](int result, const std::string& text, int frames) {
    if (result == 0) {
      std::string said = "Solvable: solved in " +
                         FormatPlayTime(static_cast<std::int64_t>(frames) * SpeedIntervalMs(Game.Options.Speed)) +
                         " of play";
      std::string why;
      if (!StoreSolution(set, level, tiles, text, why)) said += " (the solution cannot be kept: " + why + ")";
      SayForGood(*this, said);
    } else if (result == 1) {
      SayForGood(*this, "No solution found in " + std::to_string(TLevelProof::Seconds) +
                            " s; the level may still be solvable");
    } else {
      Host().PlaySound(sndIllegalAction);
      SayForGood(*this, "The level cannot be proved: " + text);
    }
  };
  std::string why;
  if (!Proof.Start(Map, why)) {
    Host().PlaySound(sndIllegalAction);
    SayForGood(*this, "The level cannot be proved: " + why);
    return;
  }
  SayForGood(*this, "Proving the level: 0 s of " + std::to_string(TLevelProof::Seconds) + " (Esc cancels)");
}
