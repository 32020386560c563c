// The designer's undo and redo: the grid as it stood after each step (one
// drag, one Clear, one Paste), newest last. The state that matches the file
// (as loaded or last saved) is remembered, so that undoing back to it can
// tell the designer that nothing is left to save.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "engine/Global.h"

// What a step changes: the tiles, the status shown (any change makes it
// 0) and whether the grid counts as emptied (Copy pastes into it).
struct TDesignState {
  TTileGrid Tiles{};
  std::int32_t Status = 0;
  bool Blank = false;
  bool operator==(const TDesignState&) const = default;
};

class TDesignHistory {
 public:
  static constexpr int kMaxSteps = 200;

  // A fresh history whose only state is `state` (loading, New, a map set
  // change); matchesFile tells whether that state is the one stored.
  void Reset(const TDesignState& state, bool matchesFile = true);
  // A step that led to `state`; the steps that could be redone are dropped.
  // A state equal to the current one is no step.
  void Record(const TDesignState& state);
  // The state to show after undoing / redoing one step; nullopt when there
  // is nothing to undo / redo.
  std::optional<TDesignState> Undo();
  std::optional<TDesignState> Redo();
  // The current state now matches the file (it was saved).
  void MarkSaved();
  // No state matches the file any more (the level is to be stored anew).
  void ForgetSaved() { saved_.reset(); }
  // Whether the current state matches the file.
  bool AtSaved() const { return saved_.has_value() && *saved_ == index_; }

  bool CanUndo() const { return index_ > 0; }
  bool CanRedo() const { return index_ + 1 < states_.size(); }
  size_t Steps() const { return states_.empty() ? 0 : states_.size() - 1; }

 private:
  std::deque<TDesignState> states_;
  size_t index_ = 0;
  std::optional<size_t> saved_;  // none once the saved state has been dropped
};
