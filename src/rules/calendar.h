#pragma once
// The game's calendar: fifteen years of four quarters, and the year-end
// charges that come with the turn of a year.
#include "rules/game_state.h"

namespace quandril {

struct QuarterDate {
    float year = 1;
    float quarter = 0;
};

// The quarter after d; past the fourth the year turns.
QuarterDate NextQuarter(QuarterDate d);
// The quarter before d; before the first, the fourth of the year before.
QuarterDate PreviousQuarter(QuarterDate d);

// The calendar one quarter on; at the turn of the year every trader pays the
// year-end tax, unless this quarter start repeats one after a save or a load.
void AdvanceQuarter(GameState& st);

// The quarter start opened again after a save or a load: the calendar steps
// back, so that the start adds the same quarter once more and knows it is a
// repeat that charges nothing twice.
void ReenterQuarter(GameState& st, bool fromLoad);

}  // namespace quandril
