#include "transactions/special_investment.h"

#include "transactions/command_line.h"

namespace quandril {

TurnEntry InvestSpecial(Game& game, int t, const std::string& command) {
    GameState& st = game.st;
    if (st.SpecialKind <= 0.0f) return ShowRefusal(game, ">>NO SPECIAL INVESTMENTS AVAILABLE<<");
    const float amount = ParseQuantity(command);
    // The stake leaves the total assets too: the debt after it must stay
    // within a fifth of what remains.
    if (st.Cash(t) - amount < -0.2f * (st.TotalAssets(t) - amount)) return ShowRefusal(game, kNotEnoughCash);
    st.Cash(t) -= amount;
    st.SpecialStake(t) += amount;
    return TurnEntry::Refresh;
}

}  // namespace quandril
