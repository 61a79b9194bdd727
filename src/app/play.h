#pragma once
// The game with what the options put around it: computer traders at the
// keyboard, a recording of the keys, a replay, the hall of fame. The game's
// own code sees only its ports.
#include <functional>
#include <string>
#include <vector>

#include "core/ports.h"
#include "game/game.h"
#include "platform/portable/key_recording.h"
#include "platform/portable/score_table.h"
#include "rules/game_state.h"

namespace quandril {

struct PlayOptions {
    std::string guidePath;                    // the investors guide, named by the help screen
    ColourAnswer colour = ColourAnswer::Ask;  // the colour question answered in advance
    int computers = 0;  // computer traders a new game adds after the people (0-3)
    // How many times faster than at the readable pace a replay runs, or,
    // without one, the computer traders type; 0: no pauses at all.
    double speed = 1.0;
    const Recording* replay = nullptr;                 // played before the keyboard
    std::function<void(const std::string&)> record;    // takes each line of a recording
    ScoreKeeper* scores = nullptr;                     // where the results of a finished game go
    std::function<std::string()> today;                // the date of a result, YYYY-MM-DD
    std::function<void(const std::string&)> scoresProblem;  // what went wrong keeping them
};

// Start-up and the quarters, as RunGame, with the options. A game that ends
// while its replay still runs was recorded when it was played: its results
// are not entered again. Throws StartupFailure.
void Play(Platform& platform, const PlayOptions& options);

// Today's local date, YYYY-MM-DD: the date of a result.
std::string LocalDate();

// The results of a finished game as the hall of fame keeps them.
std::vector<ScoreEntry> FinalResults(const GameState& st, const std::string& date);

}  // namespace quandril
