// What presenting costs on a real terminal: one ticker frame of the news
// screen (row 22 and the twelve tape cells change) and one full redraw,
// through the real renderer into memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/news.h"
#include "platform/portable/cp437.h"
#include "platform/terminal/terminal_renderer.h"

namespace quandril {
namespace {

class RecordingDisplay final : public Display {
public:
    void present(const Frame& frame) override { frames.push_back(frame); }
    std::vector<Frame> frames;
};
class NoKeys final : public Keys {
public:
    int read() override { return 13; }
    int poll() override { return kNoKey; }
    void flush() override {}
};
class SilentSpeaker final : public Speaker {
public:
    void tone(float, float) override {}
    void music(const std::string&) override {}
};
class InstantClock final : public Clock {
public:
    std::int64_t nowMs() override { return now; }
    void sleepUntilMs(std::int64_t when) override { now = std::max(now, when); }
    [[noreturn]] void holdForever() override { throw 0; }
    std::int64_t now = 0;
};

// The frames the game itself presents while the ticker runs. The message
// repeats with an even period, so the last frame leads into the first one
// like any other step and the loop below never sees a bigger change.
struct TickerFrames {
    Frame newsScreen;             // the news screen as first drawn
    std::vector<Frame> frames;    // one ticker cycle
};

TickerFrames MakeTickerFrames(bool colour) {
    RecordingDisplay display;
    NoKeys keys;
    SilentSpeaker speaker;
    InstantClock clock;
    Console con(display, keys, speaker, clock);
    if (colour) con.SchemeColourNormal(); else con.SchemeMonoNormal();
    const std::string piece = "....GOLD UP 12% AT $412.50....STOCK A DOWN 3%";  // 46 characters
    std::string message = con.BlankLine;
    for (int i = 0; i < 8; ++i) message += piece;
    con.SetNews(message);
    DrawNewsScreen(con);
    TickerFrames t;
    t.newsScreen = display.frames.front();
    // Skip the entry from the blank line; keep two periods of the text (and
    // of the tape phase), ending one frame before the cycle closes.
    const std::size_t start = display.frames.size() - 4 * piece.size();
    t.frames.assign(display.frames.begin() + static_cast<long>(start),
                    display.frames.begin() + static_cast<long>(start + 2 * piece.size()));
    return t;
}

// The floor for any renderer: the glyph bytes of the cells that changed.
void ChangedCells(const Frame& a, const Frame& b, double& cells, double& glyphBytes) {
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        if (a.cells[i] == b.cells[i]) continue;
        cells += 1;
        glyphBytes += static_cast<double>(Cp437Utf8(b.cells[i].ch).size());
    }
}

void BM_TickerFrame(benchmark::State& state) {
    const bool trueColour = state.range(0) != 0;
    const bool colour = state.range(1) != 0;
    const TickerFrames t = MakeTickerFrames(colour);
    TerminalRenderer r({trueColour, true});
    std::string out;
    r.render(t.frames.back(), out);
    std::size_t i = 0;
    double bytes = 0;
    for (auto _ : state) {
        out.clear();
        r.render(t.frames[i], out);
        bytes += static_cast<double>(out.size());
        benchmark::DoNotOptimize(out.data());
        i = (i + 1) % t.frames.size();
    }
    double cells = 0, glyphBytes = 0;
    for (std::size_t k = 0; k < t.frames.size(); ++k) {
        ChangedCells(t.frames[(k + t.frames.size() - 1) % t.frames.size()], t.frames[k], cells, glyphBytes);
    }
    const double n = static_cast<double>(t.frames.size());
    state.counters["bytes/frame"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
    state.counters["changed_cells"] = cells / n;
    state.counters["changed_glyph_bytes"] = glyphBytes / n;
}

void BM_FullRedraw(benchmark::State& state) {
    const bool trueColour = state.range(0) != 0;
    const bool colour = state.range(1) != 0;
    const TickerFrames t = MakeTickerFrames(colour);
    TerminalRenderer r({trueColour, true});
    std::string out;
    double bytes = 0;
    for (auto _ : state) {
        out.clear();
        r.invalidate();
        r.render(t.frames.front(), out);
        bytes += static_cast<double>(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes/frame"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

// Arguments: true colour (0/1), colour monitor (0/1).
BENCHMARK(BM_TickerFrame)->ArgNames({"truecolour", "colour"})->Args({0, 1})->Args({1, 1})->Args({0, 0});
BENCHMARK(BM_FullRedraw)->ArgNames({"truecolour", "colour"})->Args({0, 1})->Args({1, 1})->Args({0, 0});

}  // namespace
}  // namespace quandril
