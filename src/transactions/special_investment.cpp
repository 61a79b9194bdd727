/*
 * Hands only the quantity to the stake rule; a refusal goes back as it is, success revalues the
 * statement.
 */
#include "transactions/special_investment.h"

#include "rules/special_stake.h"

namespace quandril {

Outcome SpecialCommand(Game& game, int t, const Command& command) {
    const Refusal refusal = InvestSpecial(game.st, t, command.quantity);
    if (refusal != Refusal::None) return Refused(refusal);
    return GoOn(TurnEntry::Refresh);
}

}  // namespace quandril
