/*
 * Sets the calendar and the accounts to their starting values.
 */
#include "rules/new_game.h"

namespace quandril {

void StartCalendar(GameState& st) {
    st.Year = 1.0f;
    st.Quarter = 0.0f;
}

void OpenAccounts(GameState& st, int traders) {
    st.TraderCount = traders;
    // Account rows beyond the number of traders are left untouched.
    for (int t = 1; t <= traders; ++t) {
        st.Cash(t) = kStartingCash;
        st.TotalAssets(t) = kStartingCash;
    }
}

}  // namespace quandril
