#pragma once
#include <algorithm>

#include "rules/game_state.h"

namespace quandril {

// The number of traders taking part, kept inside the four account rows.
inline int TradersPlaying(const GameState& st) {
    return std::clamp(static_cast<int>(st.TraderCount), 0, kTraders);
}

}  // namespace quandril
