// quandril_startup_bench: the game's start-up next to an ncurses hello
// world, runs interleaved so that both see the same machine:
//  - exec to the first complete frame on a 40x25 pty (the game: the colour
//    question with its cursor shown; the hello world: its line);
//  - the peak RSS at that frame, and for the game muted, at the news screen
//    (everything up to the first sound);
//  - the whole session: start, first frame, SIGTERM, reaped;
//  - exit when standard input is not a terminal.
//
// Usage: quandril_startup_bench GAME HELLO [RUNS]
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pty_session.h"

namespace {

using namespace quandril::bench;

struct Samples {
    std::vector<double> firstFrame, session, noTerminal, peakKb;
};

const char* kGameFrameEnd = "(Y/N) \x1b[?25h";

bool Run(const std::string& program, const std::string& marker, Samples& s) {
    PtySession p({program}, {});
    if (!p.waitFor(marker, 5000)) return false;
    s.firstFrame.push_back(static_cast<double>(NowMicros() - p.startedMicros()));
    s.peakKb.push_back(static_cast<double>(StatusField(p.pid(), "VmHWM")));
    s.session.push_back(static_cast<double>(p.stop(SIGTERM) - p.startedMicros()));
    return true;
}

void Report(const char* what, double game, double hello, const char* unit) {
    std::printf("%-44s %10.2f %10.2f %8.2fx\n", what, game, hello, hello > 0 ? game / hello : 0.0);
    (void)unit;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s GAME HELLO [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string game = argv[1], hello = argv[2];
    const int runs = argc > 3 ? std::atoi(argv[3]) : 100;
    Samples g, h;
    std::vector<double> mutedPeak;
    for (int i = 0; i < runs; ++i) {
        if (!Run(game, kGameFrameEnd, g)) {
            std::fprintf(stderr, "the game showed no colour question\n");
            return 1;
        }
        if (!Run(hello, "hello, world", h)) {
            std::fprintf(stderr, "the hello world showed nothing\n");
            return 1;
        }
        g.noTerminal.push_back(static_cast<double>(RunDetached({game}, {})));
        h.noTerminal.push_back(static_cast<double>(RunDetached({hello}, {})));
    }
    for (int i = 0; i < 5; ++i) {
        PtySession p({game, "--mute"}, {});
        if (!p.waitFor(kGameFrameEnd, 5000)) return 1;
        p.send("y");
        // The banner, then the first ticker frames: the first sound would come with them.
        if (!p.waitFor("Q U A N D R I L  N E W S", 5000) || !p.waitFor("\x1b[", 5000)) return 1;
        mutedPeak.push_back(static_cast<double>(StatusField(p.pid(), "VmHWM")));
    }
    std::printf("%d runs each, medians                          %10s %10s %9s\n", runs, "game", "hello", "ratio");
    Report("exec to first frame on a 40x25 pty (ms)", Median(g.firstFrame) / 1000, Median(h.firstFrame) / 1000, "ms");
    Report("exit, standard input not a terminal (ms)", Median(g.noTerminal) / 1000, Median(h.noTerminal) / 1000,
           "ms");
    Report("session: start, first frame, SIGTERM (ms)", Median(g.session) / 1000, Median(h.session) / 1000, "ms");
    Report("peak RSS at the first frame (MB)", Median(g.peakKb) / 1024, Median(h.peakKb) / 1024, "MB");
    std::printf("%-44s %10.2f\n", "peak RSS muted, at the news ticker (MB)", Median(mutedPeak) / 1024);
    return 0;
}
