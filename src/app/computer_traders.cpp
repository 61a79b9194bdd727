#include "app/computer_traders.h"

#include "computer/computer_keys.h"

namespace quandril {

std::string PeopleCountQuestion(int computers) {
    return ".................How many people will play?(0-" + std::to_string(kTraders - computers) + ")...";
}

void NameComputerTraders(GameState& st, int first) {
    for (int t = first; t <= st.TraderCount; ++t) {
        const std::string number = std::to_string(t - first + 1);
        st.TraderInitials(t) = "C" + number;
        st.TraderName(t) = "COMPUTER " + number + kComputerMark;
    }
}

bool IsComputerTrader(const GameState& st, int t) {
    const std::string& name = st.TraderName(t);
    return !name.empty() && name.back() == kComputerMark;
}

std::string PlainName(const GameState& st, int t) {
    std::string name = st.TraderName(t);
    if (IsComputerTrader(st, t)) name.pop_back();
    return name;
}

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
