/*
 * Runs the game as a chain of steps: RunStep calls the function for a step, and RunFrom feeds the
 * step it returns into the next round. A file failure is turned into a resume step by the handler
 * that game.armed names. The loop has no other end than an exception.
 */
#include "app/driver.h"

#include <cstdlib>

#include "cycle/error_handlers.h"
#include "cycle/final_evaluation.h"
#include "cycle/new_game.h"
#include "cycle/quarter_cycle.h"
#include "cycle/saved_game.h"
#include "cycle/startup.h"
#include "cycle/trader_summary.h"
#include "transactions/trader_turns.h"

namespace quandril {

Step RunStep(Game& game, Step step) {
    switch (step) {
        case Step::TitleScreen: return TitleScreen(game);
        case Step::ContinuationQuestion: return ContinuationQuestion(game);
        case Step::LoadGame: return LoadGame(game);
        case Step::NewGameSetup: return NewGameSetup(game);
        case Step::QuarterStart: return QuarterStart(game);
        case Step::ContinueOrSave: return ContinueOrSave(game);
        case Step::SaveGame: return SaveGame(game);
        case Step::RunTraderTurns: return RunTraderTurns(game);
        case Step::MarketStep: return MarketStep(game);
        case Step::FinalEvaluation: return FinalEvaluation(game);
        case Step::FinalSummary: return FinalSummary(game);
    }
    // Not reached: every step has its case, and the build refuses a switch
    // that misses one (-Werror=switch).
    std::abort();
}

void RunFrom(Game& game, Step step, const std::function<void(const Game&, Step)>& beforeStep) {
    for (;;) {
        // This call is outside the try, so whatever it throws leaves the loop. It also hears of
        // the steps that handlers resume at.
        if (beforeStep) beforeStep(game, step);
        try {
            step = RunStep(game, step);
        } catch (const FileFailure&) {
            // The handler is looked up after the failure, so arming done within the failed step
            // counts. A failure inside a handler is not caught here.
            switch (game.armed) {
                case Handler::NoSave: step = NoSaveHandler(game); break;
                case Handler::DiskNotReady: step = DiskNotReadyHandler(game); break;
                case Handler::None: throw;
            }
        }
    }
}

}  // namespace quandril
