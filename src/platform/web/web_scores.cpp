/*
 * Folds a finished game's results into the stored scores and returns what to tell the player,
 * empty when all went well.
 */
#include "platform/web/web_platform.h"

namespace quandril {

std::string WebScores::Record(const std::vector<ScoreEntry>& results) {
    // One page runs one game: no other writer to lock out.
    const std::optional<std::string> old = files_.read("scores");
    const ScoreUpdate update = UpdateScores(old, results);
    std::string said;
    try {
        if (!update.problem.empty()) {
            // Copied aside before the replacement below: if this write throws, the damaged table
            // is still in place.
            files_.writeReplacing("scores.bad", *old);
            said = "scores: damaged (" + update.problem + "); kept as scores.bad, a fresh hall of fame is started";
        }
        files_.writeReplacing("scores", update.text);
    } catch (const FileFailure& e) {
        return std::string("the game's results were not recorded: ") + e.what();
    }
    return said;
}

}  // namespace quandril
