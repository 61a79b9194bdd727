/*
 * Steps the calendar by quarters and levies the year-end tax when the year turns. ReenterQuarter
 * only steps back and sets the flags; the next AdvanceQuarter sees ReenteringQuarter and skips the
 * tax.
 */
#include "rules/calendar.h"

#include "rules/tax_interest.h"

namespace quandril {

namespace {
constexpr float kQuartersPerYear = 4.0f;
}  // namespace

QuarterDate NextQuarter(QuarterDate d) {
    d.quarter += 1.0f;
    if (d.quarter > kQuartersPerYear) {
        d.quarter = 1.0f;
        d.year += 1.0f;
    }
    return d;
}

QuarterDate PreviousQuarter(QuarterDate d) {
    d.quarter -= 1.0f;
    if (d.quarter < 1.0f) {
        d.quarter = kQuartersPerYear;
        d.year -= 1.0f;
    }
    return d;
}

void AdvanceQuarter(GameState& st) {
    const QuarterDate next = NextQuarter({st.Year, st.Quarter});
    // From year 1, quarter 0 the step gives quarter 1 of the same year, so a new game's first
    // quarter levies nothing.
    const bool yearTurned = next.year != st.Year;
    st.Year = next.year;
    st.Quarter = next.quarter;
    if (yearTurned && !st.ReenteringQuarter)
        for (int t = 1; t <= st.TraderCount; ++t) LevyYearEndTax(st, t);
}

void ReenterQuarter(GameState& st, bool fromLoad) {
    // From year 3, quarter 1 this goes back to year 2, quarter 4, so the next advance turns the
    // year again.
    const QuarterDate back = PreviousQuarter({st.Year, st.Quarter});
    st.Year = back.year;
    st.Quarter = back.quarter;
    st.ReenteringQuarter = true;
    st.ReenteredFromLoad = fromLoad;
}

}  // namespace quandril
