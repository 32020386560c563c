/*
 * Keeps the designer's states in a deque, with index_ at the current state and saved_ at the one
 * that matches the file. Record drops the redoable states and the oldest ones, shifting both
 * indices to match.
 */
#include "engine/DesignHistory.h"

void TDesignHistory::Reset(const TDesignState& state, bool matchesFile) {
  states_.assign(1, state);
  index_ = 0;
  if (matchesFile) saved_ = 0;
  else saved_.reset();
}

void TDesignHistory::Record(const TDesignState& state) {
  if (states_.empty()) {
    // No history yet: the state before this step is unknown, so this one
    // starts it and nothing matches the file.
    states_.assign(1, state);
    index_ = 0;
    saved_.reset();
    return;
  }
  if (states_[index_] == state) return;
  states_.resize(index_ + 1);
  // When the saved state lay among the dropped redo states, no remaining state matches the file.
  if (saved_ && *saved_ > index_) saved_.reset();
  states_.push_back(state);
  ++index_;
  // At most kMaxSteps + 1 states are kept, which is 200 undo steps. Each dropped oldest state
  // shifts both indices down by one, and a saved state that gets dropped is forgotten.
  while (states_.size() > static_cast<size_t>(kMaxSteps) + 1) {
    states_.pop_front();
    --index_;
    if (saved_) {
      if (*saved_ == 0) saved_.reset();
      else --*saved_;
    }
  }
}

std::optional<TDesignState> TDesignHistory::Undo() {
  if (!CanUndo()) return std::nullopt;
  return states_[--index_];
}

std::optional<TDesignState> TDesignHistory::Redo() {
  if (!CanRedo()) return std::nullopt;
  return states_[++index_];
}

void TDesignHistory::MarkSaved() {
  // An empty history has no current state to mark.
  if (!states_.empty()) saved_ = index_;
}
