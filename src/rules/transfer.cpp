/*
 * Refuses an amount above cash plus credit line, else moves it, which may leave the giver's cash
 * negative.
 */
#include "rules/transfer.h"

namespace quandril {

Refusal TransferCash(GameState& st, int from, int to, float amount) {
    if (st.Cash(from) + st.CreditLine < amount) return Refusal::NotEnoughCash;
    st.Cash(from) -= amount;
    st.Cash(to) += amount;
    st.TotalAssets(to) += amount;
    return Refusal::None;
}

}  // namespace quandril
