#pragma once
// What every phase of the game works on: the state record, the console and
// the ports it draws and files through.
#include <optional>
#include <string>

#include "console/console.h"
#include "core/ports.h"
#include "rules/game_state.h"

namespace quandril {

// Where play goes on. Every phase returns the next one; one driver loop
// dispatches them, so no screen calls the next and no stack grows.
enum class Step {
    TitleScreen,
    ContinuationQuestion,
    LoadGame,
    NewGameSetup,
    QuarterStart,
    ContinueOrSave,
    SaveGame,
    RunTraderTurns,
    MarketStep,
    FinalEvaluation,
    FinalSummary,
};

// The error handler armed for file failures.
enum class Handler { None, NoSave, DiskNotReady };

// The colour monitor question at the start: asked, or answered in advance
// (Colour as by Y, Mono as by N).
enum class ColourAnswer { Ask, Colour, Mono };

// The continuation question at the start: asked, or answered in advance
// (a new game as by N, the saved one as by Y, its disk ready).
enum class ContinuationAnswer { Ask, NewGame, SavedGame };

struct Game {
    explicit Game(Platform& p) : platform(p), con(p.display, p.keys, p.speaker, p.clock) {}

    // The game's one random source; every rule that draws takes it.
    Random& random() { return platform.random; }

    Platform& platform;
    Console con;
    GameState st;
    Handler armed = Handler::None;
    // Where the player finds the investors guide, for the help screen.
    std::string guidePath;
    ColourAnswer colourAnswer = ColourAnswer::Ask;
    ContinuationAnswer continuationAnswer = ContinuationAnswer::Ask;
    // How many people play a new game, answered in advance; none: asked.
    std::optional<int> peopleAnswer;
};

}  // namespace quandril
