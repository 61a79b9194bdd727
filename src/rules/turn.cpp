/*
 * Keeps per-turn marks in GameState that other rules read: TradeInvestment checks LotWaiver, and
 * RollTraderEvent spares the valuation at StatementCount 1 in quarter 1.
 */
#include "rules/turn.h"

namespace quandril {

void ClearTurnCounters(GameState& st) {
    st.IraUsed = false;
    st.StatementCount = 0.0f;
}

bool SitsTurnOut(const GameState& st, int t) { return st.TraderCount != 1 && st.TotalAssets(t) <= 0.0f; }

void WaiveLotMinimum(GameState& st) { st.LotWaiver = true; }

void ClearLotWaiver(GameState& st) { st.LotWaiver = false; }

void CountStatementShown(GameState& st) { st.StatementCount += 1.0f; }

}  // namespace quandril
