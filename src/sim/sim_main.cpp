// quandril-sim: plays many seeded games of the real program with bots and
// reports how they ended. Used to balance the reference data file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/visible_text.h"
#include "sim/balance.h"
#include "sim/bots.h"
#include "sim/game_runner.h"

#ifndef QUANDRIL_VERSION
// A build that sets this must give a quoted string literal, since --version pastes it between two
// others at compile time.
#define QUANDRIL_VERSION "unknown"
#endif

#ifndef QUANDRIL_SIM_DATA
// Also a string literal: it is spliced into the usage text as well as being the path opened when
// --data is absent.
#define QUANDRIL_SIM_DATA "QUANDAT1.DAT"
#endif

namespace {

const char* kUsage =
    "Usage: quandril-sim [--lineup BOTS]... [--games N] [--seed S] [--jobs J] [--data FILE]\n"
    "       quandril-sim --help | --version\n"
    "\n"
    "Plays N seeded games of Quandril for each line-up of bots and prints the\n"
    "distribution of the traders' final assets. A line-up is one to four bot\n"
    "kinds separated by commas, one per trader: trend (buys the advice, follows\n"
    "its tips, keeps the stocks it controls), money (buys the money market and\n"
    "holds it), random (random trades), and the game's computer traders as they\n"
    "play in a game, the price news left on: easy, normal (the trend follower),\n"
    "hard. Game i uses the seed S + i, the same random sequence as\n"
    "'quandril --seed S+i'.\n"
    "\n"
    "  --lineup BOTS  a line-up (repeatable; default: trend, money, random and\n"
    "                 trend,trend,money,random)\n"
    "  --games N      games per line-up (default 1000)\n"
    "  --seed S       seed of the first game (default 1)\n"
    "  --jobs J       threads (default 1; the report does not depend on it)\n"
    "  --data FILE    reference data (default " QUANDRIL_SIM_DATA ")\n"
    "  --trace        play one game of the first line-up (seed S) and show every\n"
    "                 board, summary and statement the bots saw and what they\n"
    "                 typed\n";

// Empty items between commas are kept, so "trend,,money" gives three items and main refuses the
// blank one as an unknown bot. A trailing comma adds nothing, and an empty text gives an empty
// list, which the size check refuses.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(item);
    return out;
}

// Ends the process with status 2. Callers rely on it not returning: they go on without a fallback
// value. The message passes through VisibleText because it can quote arguments or a dumped screen.
[[noreturn]] void Fail(const std::string& message) {
    quandril::WriteVisible(quandril::Stream::Error, "quandril-sim: " + quandril::VisibleText(message) + "\n");
    std::exit(2);
}

// strtoll stops at the first character it can't use, so end must have reached the terminator: "12"
// passes, "12x" does not. Empty text needs its own test, because there end already points at the
// terminator.
long Number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0) Fail("option '" + option + "' needs a whole number, not '" + text + "'");
    return static_cast<long>(v);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quandril::sim;
    std::vector<std::vector<std::string>> lineups;
    long games = 1000;
    std::uint64_t seed = 1;
    int jobs = 1;
    std::string dataPath = QUANDRIL_SIM_DATA;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i itself, so the loop's own step then passes over the value. With "--games 50" at
        // i = 1 it returns argv[2] and leaves i at 2, and the loop goes on at 3.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail("option '" + arg + "' needs a value");
            return argv[++i];
        };
        // Acts as soon as it is met: arguments after it are not looked at, but a bad one before it
        // has already ended the run.
        if (arg == "--help") {
            quandril::WriteVisible(quandril::Stream::Output, kUsage);
            return 0;
        } else if (arg == "--version") {
            quandril::WriteVisible(quandril::Stream::Output, "quandril-sim " QUANDRIL_VERSION "\n");
            return 0;
        } else if (arg == "--lineup") {
            lineups.push_back(Split(value()));
        } else if (arg == "--games") {
            games = Number(arg, value());
        } else if (arg == "--seed") {
            seed = static_cast<std::uint64_t>(Number(arg, value()));
        } else if (arg == "--jobs") {
            jobs = static_cast<int>(Number(arg, value()));
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--data") {
            dataPath = value();
        } else {
            Fail("unknown argument '" + arg + "' (see --help)");
        }
    }
    if (lineups.empty()) lineups = {{"trend"}, {"money"}, {"random"}, {"trend", "trend", "money", "random"}};
    // Every line-up is checked before the first game, so a misspelt bot in the last one can't stop
    // the run after earlier batches have been played.
    for (const auto& l : lineups) {
        if (l.empty() || l.size() > 4) Fail("a line-up has one to four bots");
        for (const auto& b : l) {
            bool known = false;
            for (const auto& k : BotKinds()) known = known || k == b;
            if (!known) Fail("unknown bot '" + b + "' (trend, money, random, easy, normal or hard)");
        }
    }
    // Binary, so that no line-end translation alters the bytes. They are read once here and copied
    // into each setup or spec; the games never open this path.
    std::ifstream file(dataPath, std::ios::binary);
    if (!file) Fail(dataPath + ": cannot be read");
    std::stringstream bytes;
    bytes << file.rdbuf();

    // Only the first line-up and the seed count here; --games and --jobs have no effect.
    if (trace) {
        GameSetup setup;
        setup.data = bytes.str();
        setup.bots = lineups.front();
        setup.seed = seed;
        // Called once per typed line or single key, while the screen is still the one being
        // answered. A line comes without its Enter, so empty text means Enter alone was typed.
        setup.onAnswer = [](const ScreenText& screen, const std::string& typed) {
            const Prompt p = Classify(screen).prompt;
            std::string shown;
            if (p == Prompt::Transaction || p == Prompt::ContinueOrSave || p == Prompt::PressToContinue)
                shown = screen.Dump();
            shown += ">> " + (typed.empty() ? std::string("(Enter)") : typed) + "\n";
            // The screens as the bots saw them, code page 437 bytes and all:
            // the game's own text, not a message.
            std::fwrite(shown.data(), 1, shown.size(), stdout);
        };
        try {
            const GameResult r = PlayGame(setup);
            std::ostringstream totals;
            totals << "final totals ($000):";
            for (float v : r.totals) totals << " " << v;
            quandril::WriteVisible(quandril::Stream::Output, totals.str() + "\n");
        } catch (const std::exception& e) {
            Fail(e.what());
        }
        return 0;
    }
    for (const auto& lineup : lineups) {
        BatchSpec spec;
        spec.data = bytes.str();
        spec.bots = lineup;
        // Each line-up starts from the same seed, so game i of one has the same random sequence as
        // game i of another.
        spec.firstSeed = seed;
        spec.games = games;
        spec.jobs = jobs;
        const auto start = std::chrono::steady_clock::now();
        // Declared outside the try because the report needs it; a failed batch never gets that
        // far, as Fail exits.
        BatchResult result;
        try {
            result = RunBatch(spec);
        } catch (const std::exception& e) {
            Fail(e.what());
        }
        // Taken before the report is formatted, so the speed covers the games alone.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        quandril::WriteVisible(quandril::Stream::Output, FormatReport(result) + "\n");
        char speed[160];
        // The keys average tests games first, as --games 0 is accepted and would divide by zero;
        // it then shows 0. With 1000 games in 2 s and 250000 keys the line says 500 games/s and
        // 250 keys a game.
        std::snprintf(speed, sizeof speed, "(%ld games in %.2f s on %d thread%s: %.0f games/s, %.0f keys a game)\n", games,
                      seconds, jobs, jobs == 1 ? "" : "s", static_cast<double>(games) / seconds,
                      games ? static_cast<double>(result.keys) / static_cast<double>(games) : 0.0);
        // Timing differs from run to run, so it goes to the error stream and leaves the report on
        // the output repeatable.
        quandril::WriteVisible(quandril::Stream::Error, speed);
    }
    return 0;
}
