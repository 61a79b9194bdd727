/*
 * Keeps a computer trader's kind and level inside its name: NameComputerTraders writes them, and
 * the other functions read them back from the end of the string. Writer and reader both build the
 * level text with LevelSuffix, so a change there would leave names saved earlier unmatched.
 */
#include "rules/computer_traders.h"

namespace quandril {

namespace {

std::string LevelSuffix(ComputerLevel level) { return " (" + std::string(LevelWord(level)) + ")"; }

}  // namespace

void NameComputerTraders(GameState& st, int first) {
    for (int t = first; t <= st.TraderCount; ++t) {
        const auto n = static_cast<std::size_t>(t - first);
        // With first = 3, trader 3 takes entry 0 of the list and becomes "C1".
        const ComputerLevel level = n < st.ComputerTraders.size() ? st.ComputerTraders[n] : ComputerLevel::Normal;
        const std::string number = std::to_string(n + 1);
        st.TraderInitials(t) = "C" + number;
        st.TraderName(t) = "COMPUTER " + number + LevelSuffix(level) + kComputerMark;
    }
}

bool IsComputerTrader(const GameState& st, int t) {
    const std::string& name = st.TraderName(t);
    // back() on an empty string is undefined, so the empty test comes first.
    return !name.empty() && name.back() == kComputerMark;
}

ComputerLevel ComputerLevelOf(const GameState& st, int t) {
    // The mark must be off, or the suffix would not stand at the end.
    const std::string name = PlainName(st, t);
    for (ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Hard}) {
        const std::string suffix = LevelSuffix(level);
        // The size test keeps the subtraction from wrapping on a short name.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return level;
    }
    return ComputerLevel::Normal;
}

std::string PlainName(const GameState& st, int t) {
    std::string name = st.TraderName(t);
    if (IsComputerTrader(st, t)) name.pop_back();
    return name;
}

}  // namespace quandril
