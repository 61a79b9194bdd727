/*
 * Decides whose keys count next: outside a trader's turn, one person among the traders is enough
 * to leave the keyboard to a person, as does an invalid trader count.
 */
#include "app/computer_traders.h"

#include "computer/computer_keys.h"

namespace quandril {

int AtKeyboard(const GameState& st) {
    const int traders = st.TraderCount;
    if (traders < 1 || traders > kTraders) return computer::kPersonAtKeyboard;
    if (st.TurnOf >= 1 && st.TurnOf <= traders)
        return IsComputerTrader(st, st.TurnOf) ? st.TurnOf : computer::kPersonAtKeyboard;
    for (int t = 1; t <= traders; ++t)
        if (!IsComputerTrader(st, t)) return computer::kPersonAtKeyboard;
    return computer::kAnyComputer;
}

}  // namespace quandril
