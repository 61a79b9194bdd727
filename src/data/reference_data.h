#pragma once
// The reader of the reference data file: the ten investments, the special
// investment names, the control minimums, first tax bases, event texts and
// chart colours, in blocks of 159 items of which the last block wins.
#include <stdexcept>
#include <string>

#include "rules/game_state.h"

namespace quandril {

// A damaged file: the message names the item and what was expected.
struct ReferenceDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fills the reference fields, price history slot 1 and HistoryNext from the
// file's bytes. Throws ReferenceDataError.
void LoadReferenceData(GameState& st, const std::string& bytes);

}  // namespace quandril
