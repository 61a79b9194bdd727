#pragma once
// The inner steps of one trader's turn. Every command says where the turn
// goes on, so the screens never call each other.

namespace quandril {

enum class TurnEntry {
    Draw,     // clear and draw the whole statement, then refresh
    Refresh,  // event chance, valuation, notices, then the footer
    Footer,   // IRA notice and counter, then the prompt
    Prompt,   // read and dispatch one command
    End,      // the turn is over
};

}  // namespace quandril
