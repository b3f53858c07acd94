#pragma once
// A high-score entry's three initials as text.
#include <string>

#include "game/machine/game_data.h"

namespace machine_test {

inline std::string initials(const HIGH_SCORE_ENTRY& entry) { return std::string(entry.initials, 3); }

}  // namespace machine_test
