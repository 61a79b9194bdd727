/*
 * Looks up an investment by either of its codes.
 */
#include "rules/investments.h"

namespace quandril {

int FindInvestment(const GameState& st, std::string_view code) {
    int found = 0;
    // The scan does not stop at a match, so a later one replaces it.
    for (int k = 1; k <= kInvestments; ++k)
        if (st.InvCode(k) == code || st.InvAltCode(k) == code) found = k;
    return found;
}

}  // namespace quandril
