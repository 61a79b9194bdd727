// quandril_idle_bench: what the game costs while it waits at a prompt after
// a ticker has played with sound (SDL's dummy audio driver): the process's
// CPU time and the context switches of its threads over a stretch of
// waiting, and the same for the ticker itself.
//
// Usage: quandril_idle_bench GAME [SECONDS] [SETTLE_MS]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "pty_session.h"

int main(int argc, char** argv) {
    using namespace quandril::bench;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s GAME [SECONDS] [SETTLE_MS]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    const int settleMs = argc > 3 ? std::atoi(argv[3]) : 0;
        for (bool mute : {false, true}) {
        std::vector<std::string> args{argv[1]};
        if (mute) args.push_back("--mute");
        PtySession p(args, {"SDL_AUDIODRIVER=dummy"});
        if (!p.waitFor("(Y/N) \x1b[?25h", 5000)) {
            std::fprintf(stderr, "no colour question\n");
            return 1;
        }
        const long long cpu0 = CpuNanos(p.pid());
        const auto ctx0 = ContextSwitches(p.pid());
        const std::int64_t t0 = NowMicros();
        p.send("y");
        // The ticker ends at the continuation question, which shows the cursor.
        if (!p.waitFor("\x1b[?25h", 30000)) {
            std::fprintf(stderr, "the ticker never ended\n");
            return 1;
        }
        const double tickerSeconds = static_cast<double>(NowMicros() - t0) / 1e6;
        const long long cpu1 = CpuNanos(p.pid());
        const auto ctx1 = ContextSwitches(p.pid());
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        const long long cpu2 = CpuNanos(p.pid());
        const auto ctx2 = ContextSwitches(p.pid());
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const long long cpu3 = CpuNanos(p.pid());
        const auto ctx3 = ContextSwitches(p.pid());
        auto ms = [](long long nanos) { return static_cast<double>(nanos) / 1e6; };
        bool ended = false;
        const long tickerSwitches = SwitchesBetween(ctx0, ctx1, ended);
        std::printf("%s: ticker %.1f s, %.1f ms CPU, %ld switches%s; sound library %s\n", mute ? "muted" : "sound",
                    tickerSeconds, ms(cpu1 - cpu0), tickerSwitches, ended ? " (and a thread's that ended)" : "",
                    Maps(p.pid(), "libSDL2") ? "loaded" : "not loaded");
        const long settleSwitches = SwitchesBetween(ctx1, ctx2, ended);
        std::printf("   first %d ms at the prompt: %.1f ms CPU, %ld switches%s\n", settleMs, ms(cpu2 - cpu1),
                    settleSwitches, ended ? " (and a thread's that ended)" : "");
        const long waitSwitches = SwitchesBetween(ctx2, ctx3, ended);
        std::printf("   then %d s at the prompt: %.1f ms CPU, %ld switches%s, %zu threads\n", seconds, ms(cpu3 - cpu2),
                    waitSwitches, ended ? " (and a thread's that ended)" : "", ctx3.size());
        p.stop(SIGTERM);
    }
    return 0;
}
