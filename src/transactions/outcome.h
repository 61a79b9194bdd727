#pragma once
// What a command handler hands back to the command line: where the turn goes
// on, or why the command was turned down. The command line shows why, and
// the reason decides where the turn goes on then.
#include "rules/refusal.h"
#include "transactions/turn_entry.h"

namespace quandril {

struct Outcome {
    TurnEntry next = TurnEntry::Refresh;  // when nothing was turned down
    Refusal refusal = Refusal::None;      // a rule said no
    bool incorrectInput = false;          // the text is no command

    bool TurnedDown() const { return incorrectInput || refusal != Refusal::None; }
};

inline Outcome GoOn(TurnEntry next) { return Outcome{next}; }
inline Outcome Refused(Refusal why) { return Outcome{TurnEntry::Refresh, why}; }
inline Outcome IncorrectInput() { return Outcome{TurnEntry::Refresh, Refusal::None, true}; }

}  // namespace quandril
