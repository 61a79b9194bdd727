#pragma once
// Why a rule turned a transaction down. A refusal leaves the state as it was,
// except where its rule says otherwise.

namespace quandril {

enum class Refusal {
    None,                    // the transaction went through
    NotEnoughCash,           // it costs more than the cash and the credit line
    BelowRealEstateLot,      // real estate trades in lots of a least size
    AdviceUnaffordable,      // the advice fee is beyond the cash and the credit line
    NoSpecialOffer,          // no special investment this quarter
    IraUsedUp,               // one IRA command a turn
    IraBeforeFourthQuarter,  // the IRA opens in the fourth quarter only
    DebtBeyondCreditLine,    // the turn may not end with this much debt
};

}  // namespace quandril
