// How long a computer trader thinks before it types: the screens of whole
// simulated games at the transaction prompt are recorded, then answered
// again in order by a fresh trader of the level, each answer timed alone.
// Usage: quandril_think_bench [LEVEL [GAMES [FIRST_SEED]]] (hard 200 500000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "computer/computer_player.h"
#include "computer/levels.h"
#include "core/visible_text.h"
#include "sim/game_runner.h"

#ifndef QUANDRIL_SIM_DATA
// Used when the build names no other file; a relative path, so it is looked up in the working
// directory.
#define QUANDRIL_SIM_DATA "QUANDAT1.DAT"
#endif

namespace {

using namespace quandril;

// Returns the exit status, so that main can report and leave in one statement.
int Fail(const std::string& message) {
    WriteVisible(Stream::Error, "quandril_think_bench: " + message + "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "hard";
    const long games = argc > 2 ? std::atol(argv[2]) : 200;
    const std::uint64_t first = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 500000;
    const auto level = ParseComputerLevels(kind);
    // Exactly one level, since level->front() is the one replayed below. Text that is not a number
    // becomes 0 games and is refused here as well.
    if (!level || level->size() != 1 || games <= 0) return Fail("usage: quandril_think_bench [easy|normal|hard [GAMES [SEED]]]");
    std::ifstream in(QUANDRIL_SIM_DATA, std::ios::binary);
    if (!in) return Fail(std::string(QUANDRIL_SIM_DATA) + ": cannot be read");
    std::stringstream data;
    data << in.rdbuf();

    std::vector<double> micros;
    for (long g = 0; g < games; ++g) {
        // The game as played, each prompt's screen kept.
        std::vector<Frame> screens;
        sim::GameSetup setup;
        setup.data = data.str();
        // One bot and so one seat, which is why the fresh trader below takes seat 1. Seeds count
        // up from the first: 500000, 500001 and so on.
        setup.bots = {kind};
        setup.seed = first + static_cast<std::uint64_t>(g);
        setup.onAnswer = [&](const computer::ScreenText& screen, const std::string&) {
            // Other prompts are passed over, so only transaction answers are timed.
            if (computer::Classify(screen).prompt != computer::Prompt::Transaction) return;
            Frame f;
            // Copies the cells in one run from row 1, column 1, because the recorded screen has to
            // outlast this call.
            std::copy(screen.Cells(1, 1), screen.Cells(1, 1) + kRows * kCols, f.cells.begin());
            screens.push_back(f);
        };
        // Played only for its screens; the result is dropped.
        sim::PlayGame(setup);
        // The same screens to a fresh trader: the same answers, timed.
        computer::ComputerPlayer player(computer::MakeComputerTrader(level->front(), 1));
        // One trader goes through the whole game in order, so anything it remembers from earlier
        // screens has built up as it would in play.
        for (const Frame& f : screens) {
            const computer::ScreenText text(f);
            // The screen text is built before the clock starts, so only the answer itself is
            // timed.
            const auto start = std::chrono::steady_clock::now();
            const auto answer = player.AnswerTo(text, computer::Prompt::Transaction);
            const auto end = std::chrono::steady_clock::now();
            // Ends the run, since skipping a screen would leave the figures short of an answer
            // without a word.
            if (!answer) return Fail("no answer at a transaction prompt");
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    // Both the percentiles and the maximum, taken as the last element, rely on this order.
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros) sum += m;
    // Rounds the position down: with 5000 answers, 0.99 * 4999 = 4949.01 reads index 4949. There
    // must be at least one answer.
    const auto at = [&](double q) { return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))]; };
    const auto slow = std::count_if(micros.begin(), micros.end(), [](double m) { return m >= 1000.0; });
    char line[240];
    std::snprintf(line, sizeof line,
                  "%s: %zu answers in %ld games: mean %.2f us, median %.2f us, p99 %.2f us, p99.99 %.2f us, max %.2f us, "
                  "%ld of 1 ms or more\n",
                  kind.c_str(), micros.size(), games, sum / static_cast<double>(micros.size()), at(0.5), at(0.99),
                  at(0.9999), micros.back(), static_cast<long>(slow));
    WriteVisible(Stream::Output, line);
    return 0;
}
