#pragma once
// One game of the real program on the headless platform, played by bots
// that read the screen and type on the keyboard, refereed from the final
// summary screen.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game.h"
#include "computer/screen.h"

namespace quandril::sim {

// The simulator reads the screen as the computer traders do.
using computer::Classify;
using computer::Prompt;
using computer::ReadStatement;
using computer::ScreenText;
using computer::Statement;

// The game showed a screen the bots cannot answer, or never ended.
struct SimError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct GameSetup {
    std::string data;                // the reference data file's bytes
    std::vector<std::string> bots;   // one kind per trader, 1 to 4
    std::uint64_t seed = 1;          // the game's random sequence (as --seed)
    bool recordKeys = false;         // keep every key typed
    // Called after the final hold with the game as it stands (tests only:
    // the referee's check of the screen against the state).
    std::function<void(const Game&)> afterHold;
    // Called at every answer with the screen the bot saw and what it typed
    // (the text of a line without its Enter, or the single key).
    std::function<void(const ScreenText&, const std::string&)> onAnswer;
};

struct GameResult {
    std::vector<float> totals;  // total assets per trader in thousands, IRA cashed in
    long keys = 0;              // keys typed
    long lines = 0;             // lines and single keys answered
    std::vector<int> typed;     // every key, when recorded
};

GameResult PlayGame(const GameSetup& setup);

// Above $10 million: the lone trader's objective.
inline bool MetObjective(float totalThousands) { return totalThousands > 10000.0f; }

}  // namespace quandril::sim
