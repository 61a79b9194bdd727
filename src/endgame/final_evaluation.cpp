#include "endgame/final_evaluation.h"

namespace quandril {

Step FinalEvaluation(Game& game) {
    game.st.GameEnded = 1.0f;
    return Step::FinalSummary;
}

}  // namespace quandril
