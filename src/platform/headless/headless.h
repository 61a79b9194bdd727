#pragma once
// The headless platform: scripted keys and draws, recorded screen and sound,
// virtual time and files in memory. Used by the tests and the simulator.
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ports.h"

namespace quandril {

// The key script ran out: the scenario is over.
struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("the key script ran out") {}
};
// The scripted draws ran out: the game drew more than the scenario expected.
struct DrawsExhausted : std::runtime_error {
    DrawsExhausted() : std::runtime_error("the scripted random draws ran out") {}
};
// The game reached its final hold.
struct GameHeld : std::runtime_error {
    GameHeld() : std::runtime_error("the game holds its final screen") {}
};

// Up to length cells of a frame's row from column col, as text: code 0 shows
// as a blank, as the terminal draws it.
std::string FrameText(const Frame& frame, int row, int col, int length);

class HeadlessDisplay final : public Display {
public:
    void present(const Frame& frame) override {
        last = frame;
        ++presents;
    }
    // Row text with code 0 shown as a blank, as the terminal draws it.
    std::string Text(int row) const;
    std::string Text(int row, int col, int length) const;
    const Cell& At(int row, int col) const { return last.at(row, col); }
    // The whole screen, one line per row (for failure messages).
    std::string Dump() const;

    Frame last{};
    long presents = 0;
};

class ScriptedKeys final : public Keys {
public:
    // Keys pressed while the game waits, in order.
    void Press(const std::string& keys);
    void Press(int key) { script.push_back(key); }
    // A line typed and ended with Enter.
    void Line(const std::string& text) { Press(text); Press(13); }
    // Keys that arrive together while the game waits (typed in a burst or
    // bunched in one packet): the read that waits takes the first, and the
    // rest are kept for the reads that follow, which flush does not change.
    void Together(const std::string& keys);
    // Keys typed ahead while the game was busy: waiting already, seen by
    // poll, discarded by flush.
    void TypeAhead(const std::string& keys);
    // A text pasted while the game waits: it arrives whole, between the
    // paste markers, as type-ahead once its start marker is read.
    void Paste(const std::string& text);

    int read() override;
    int poll() override;
    void flush() override { typeAhead.clear(); }

    // Marks a script key that arrives together with the one before it.
    static constexpr int kWithPrevious = 1 << 16;

    // Called before each blocking read, e.g. to answer from the screen.
    std::function<void()> onRead;

    std::deque<int> script;
    std::deque<int> kept;  // arrived while a read waited
    std::deque<int> typeAhead;
    long reads = 0;
};

struct SoundCall {
    bool isMusic = false;
    float hertz = 0;
    float ticks = 0;
    std::string text;
};

class RecordingSpeaker final : public Speaker {
public:
    void tone(float hertz, float ticks) override { calls.push_back({false, hertz, ticks, {}}); }
    void music(const std::string& text) override { calls.push_back({true, 0, 0, text}); }
    std::vector<SoundCall> calls;
    int Tones(float hertz) const;
    std::vector<std::string> Tunes() const;
};

class ScriptedRandom final : public Random {
public:
    ScriptedRandom() = default;
    explicit ScriptedRandom(std::vector<float> values) : draws(values.begin(), values.end()) {}
    float draw() override;
    void Add(std::initializer_list<float> values) { draws.insert(draws.end(), values); }
    std::deque<float> draws;
    long taken = 0;
};

class VirtualClock final : public Clock {
public:
    std::int64_t nowMs() override { return now; }
    void sleepUntilMs(std::int64_t when) override {
        if (when > now) {
            slept += when - now;
            now = when;
        }
    }
    [[noreturn]] void holdForever() override { throw GameHeld(); }
    std::int64_t now = 0;
    std::int64_t slept = 0;
};

class MemoryFiles final : public Files {
public:
    std::optional<std::string> read(const std::string& name) override;
    std::optional<std::string> readShipped(const std::string& name, std::string& where) override;
    void writeReplacing(const std::string& name, const std::string& bytes) override;
    std::map<std::string, std::string> files;
    bool failWrites = false;
};

// All headless ports together.
struct Headless {
    HeadlessDisplay display;
    ScriptedKeys keys;
    RecordingSpeaker speaker;
    ScriptedRandom random;
    VirtualClock clock;
    MemoryFiles files;
    Platform platform{display, keys, speaker, random, clock, files};
};

}  // namespace quandril
