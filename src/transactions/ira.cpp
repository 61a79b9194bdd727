#include "transactions/ira.h"

#include <cmath>

#include "transactions/command_line.h"

namespace quandril {

namespace {
constexpr float kMostSharesPerPurchase = 2000.0f;
constexpr float kWithdrawalShare = 0.9f;  // a withdrawal loses a tenth
}  // namespace

TurnEntry IraTransaction(Game& game, int t, const std::string& command) {
    GameState& st = game.st;
    if (st.IraUsed == 1.0f) return ShowRefusal(game, ">>NO MORE IRA TRANSACTIONS THIS YEAR<<");
    // Used up by the attempt, whatever comes of it.
    st.IraUsed = 1.0f;
    if (st.Quarter != 4.0f) return ShowRefusal(game, ">>>NO IRA TRANSACTIONS UNTIL QTR 4<<< ");
    float quantity = ParseQuantity(command);
    const float price = st.Price(kMoneyMarket);
    if (command[4] == 's' || command[4] == 'S') {
        if (st.IraShares(t) < quantity) quantity = st.IraShares(t);
        st.IraShares(t) -= quantity;
        st.Cash(t) = std::floor(st.Cash(t) + std::floor(price * quantity * kWithdrawalShare / 1000.0f + 0.5f));
    } else {
        // The cap comes before the cash test, without a message.
        if (quantity > kMostSharesPerPurchase) quantity = kMostSharesPerPurchase;
        if ((st.Cash(t) + st.CreditLine) * 1000.0f < quantity * price) return ShowRefusal(game, kNotEnoughCash);
        st.Cash(t) = std::floor(st.Cash(t) - quantity * price / 1000.0f + 0.5f);
        st.IraShares(t) += quantity;
    }
    return TurnEntry::Refresh;
}

}  // namespace quandril
