// quandril_renderer_bytes: the bytes the terminal renderer sends for each
// kind of screen change in a short real game, in 16 colours and 24-bit,
// next to the computed minimum (byte_floor.h) and, when built with it,
// ncurses on the same frames.
//
// Usage: quandril_renderer_bytes DATA_FILE [TERMINFO_DIR]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "byte_floor.h"
#include "game_frames.h"
#include "platform/terminal/terminal_renderer.h"
#ifdef QUANDRIL_BENCH_NCURSES
#include "ncurses_replay.h"
#endif

namespace {

using namespace quandril;
using namespace quandril::bench;

// Sums over the changes of one kind; Print divides them by count for the means. The worst and
// overNcurses fields are maxima of single changes, so they can't be worked out from the sums.
struct Totals {
    int count = 0;
    double bytes = 0, floor = 0, ncurses = 0, worst = 0;  // worst: highest bytes/floor
    double overNcurses = 0;                                // most bytes above ncurses in one change
};

// Plays the whole game through one renderer, because what it sends for a frame depends on the
// frame it drew before. The transitions must therefore stay in recorded order. An empty nc means
// no ncurses figures; otherwise nc[i] belongs to transition i.
std::map<std::string, Totals> Measure(const RecordedGame& game, bool trueColour, const std::vector<std::size_t>& nc) {
    std::map<std::string, Totals> table;
    TerminalRenderer r({trueColour, true});
    std::string out;
    // Draws the starting screen first; its bytes are cleared away below and counted nowhere.
    r.render(game.first, out);
    for (std::size_t i = 0; i < game.transitions.size(); ++i) {
        const Transition& t = game.transitions[i];
        out.clear();
        r.render(t.to, out);
        Totals& k = table[t.kind];
        const double floor = static_cast<double>(MinimumBytes(t.from, t.to, trueColour));
        const double bytes = static_cast<double>(out.size());
        ++k.count;
        k.bytes += bytes;
        k.floor += floor;
        // A change with a zero minimum has no ratio and leaves worst alone, though its bytes still
        // count in the sums.
        if (floor > 0 && bytes / floor > k.worst) k.worst = bytes / floor;
        if (!nc.empty()) {
            const double n = static_cast<double>(nc[i]);
            k.ncurses += n;
            // Starts from 0, so a kind that never exceeds ncurses shows 0 rather than a negative
            // number.
            if (bytes - n > k.overNcurses) k.overNcurses = bytes - n;
        }
    }
    return table;
}

// The ratio column divides the sums, so big changes weigh more: 10 bytes over 5 and 100 over 100
// give 110/105 = 1.048, while worst shows 2.000.
void Print(const char* title, const std::map<std::string, Totals>& table, bool withNcurses) {
    std::printf("\n%s\n", title);
    std::printf("%-38s %5s %9s %9s %6s %6s", "change", "n", "bytes", "minimum", "ratio", "worst");
    if (withNcurses) std::printf(" %9s %7s %8s", "ncurses", "vs nc", "max over");
    std::printf("\n");
    for (const auto& [kind, k] : table) {
        const double n = k.count;
        std::printf("%-38s %5d %9.1f %9.1f %6.3f %6.3f", kind.c_str(), k.count, k.bytes / n, k.floor / n,
                    k.floor > 0 ? k.bytes / k.floor : 0.0, k.worst);
        if (withNcurses) std::printf(" %9.1f %7.3f %8.0f", k.ncurses / n, k.bytes / k.ncurses, k.overNcurses);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATA_FILE [TERMINFO_DIR]\n", argv[0]);
        return 2;
    }
    try {
        const RecordedGame game = RecordShortGame(argv[1]);
        std::printf("%zu changes in the game (seed 7, one trader); bytes and minimum are means per change\n",
                    game.transitions.size());
        for (bool trueColour : {false, true}) {
            std::vector<std::size_t> nc;
#ifdef QUANDRIL_BENCH_NCURSES
            if (argc > 2) ::setenv("TERMINFO", argv[2], 1);
            // The first screen leads the list, so there is one frame more than there are
            // transitions.
            std::vector<Frame> frames{game.first};
            for (const Transition& t : game.transitions) frames.push_back(t.to);
            nc = NcursesBytes(frames, trueColour ? "quandril-direct" : "xterm-256color", trueColour);
#endif
            Print(trueColour ? "24-bit colour" : "16 colours", Measure(game, trueColour, nc), !nc.empty());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quandril_renderer_bytes: %s\n", e.what());
        return 1;
    }
    return 0;
}
