// The pictures of the player-record dialogs: high scores, the new-score
// name, saving and resuming games, and defining keys.
#pragma once

#include <string>

void WriteRecordsPictures(const std::string& folder);
