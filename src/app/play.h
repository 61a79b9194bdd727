#pragma once
// The game with what the options put around it: computer traders at the
// keyboard, a recording of the keys, a replay, the hall of fame. The game's
// own code sees only its ports.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ports.h"
#include "game/game.h"
#include "platform/portable/score_table.h"
#include "rules/game_state.h"

namespace quandril {

// What a replay or a recording puts around the game's keys and clock (the
// terminal's --replay and --record, app/recorded_play.h).
class KeysAround {
public:
    virtual ~KeysAround() = default;
    // The game's clock, made from the clock of the game's pace (the
    // platform's, or a faster one).
    virtual Clock& GameClock(Clock& pacedClock) = 0;
    // The game's keys around the computer traders' keyboard; person is the
    // person's keyboard, pacedClock the game's clock before the replay's.
    virtual Keys& GameKeys(Keys& computerKeys, Keys& person, Clock& pacedClock) = 0;
    // The keys still come from a recording.
    virtual bool Replaying() const = 0;
    // The game's files around the platform's: a replay changes none of them.
    virtual Files& GameFiles(Files& platformFiles) { return platformFiles; }
};

struct PlayOptions {
    std::string guidePath;                    // the investors guide, named by the help screen
    ColourAnswer colour = ColourAnswer::Ask;  // the colour question answered in advance
    // The start-up questions a server's lobby has settled: a new game or the
    // saved one, and how many people play a new one (none: asked).
    ContinuationAnswer continuation = ContinuationAnswer::Ask;
    std::optional<int> people;
    std::vector<ComputerLevel> computers;  // computer traders a new game adds after the people (0-3), by level
    // A person's turn that a computer trader of standInLevel plays for now
    // (a server's stand-in for a trader who is away); none: never.
    std::function<bool(int trader)> standIn;
    ComputerLevel standInLevel = ComputerLevel::Normal;
    // How many times faster the game runs: tickers, tunes, pauses and the
    // computer traders' typing; 0: as fast as the screens draw, silent.
    double speed = 1.0;
    KeysAround* around = nullptr;             // a replay, a recording
    ScoreKeeper* scores = nullptr;            // where the results of a finished game go
    std::function<std::string()> today;                // the date of a result, YYYY-MM-DD
    std::function<void(const std::string&)> scoresProblem;  // what went wrong keeping them
    // Every frame the game presents, with the state it was drawn from, just
    // before the display shows it (the companion panel's source).
    std::function<void(const GameState&, const Frame&)> watch;
    // The finished game holds its final screen, its results entered in the
    // hall of fame (recorded: false when they were not, in a replay say).
    std::function<void(const GameState&, bool recorded)> atEnd;
    // At every continue/save prompt, the file "S" there would write; ""
    // where the game has nothing left to keep (the last year's prompt, on
    // to the final evaluation). What the terminal keeps when it is hung up.
    std::function<void(const std::string&)> savePoint;
};

// Start-up and the quarters, with the options. A game that ends
// while its replay still runs was recorded when it was played: its results
// are not entered again. Throws StartupFailure.
void Play(Platform& platform, const PlayOptions& options);

// Today's local date, YYYY-MM-DD: the date of a result.
std::string LocalDate();

// The results of a finished game as the hall of fame keeps them.
std::vector<ScoreEntry> FinalResults(const GameState& st, const std::string& date);

}  // namespace quandril
