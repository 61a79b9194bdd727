#include "rules/computer_traders.h"

namespace quandril {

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

}  // namespace quandril
