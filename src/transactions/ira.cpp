/*
 * Passes the command's quantity to the IRA rule; any side other than Sell counts as a deposit.
 */
#include "transactions/ira.h"

#include "rules/ira.h"

namespace quandril {

Outcome IraCommand(Game& game, int t, const Command& command) {
    const Refusal refusal = IraTransaction(game.st, t, command.side == TradeSide::Sell, command.quantity);
    if (refusal != Refusal::None) return Refused(refusal);
    return GoOn(TurnEntry::Refresh);
}

}  // namespace quandril
