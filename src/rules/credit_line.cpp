/*
 * Takes a share of total assets as the credit line; the end-of-turn test reads the stored
 * CreditLine, not a fresh one.
 */
#include "rules/credit_line.h"

namespace quandril {

float CreditLineOf(const GameState& st, int t) { return kCreditLineShare * st.TotalAssets(t); }

bool DebtBarsEndOfTurn(const GameState& st, int t) { return !(st.Cash(t) > -st.CreditLine); }

}  // namespace quandril
