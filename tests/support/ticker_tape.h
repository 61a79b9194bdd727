#pragma once
// A scenario fixture that also keeps everything the news ticker scrolled,
// so a test can read a whole message and not just the last 33 characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/driver.h"
#include "console/sounds.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "support/fixture.h"

namespace quandril::test {

// A speaker that notes the ticker window at every click (each ticker frame
// is presented just before its click) and where each tune came.
class TickerTape final : public Speaker {
public:
    TickerTape(HeadlessDisplay& display, RecordingSpeaker& inner) : display_(display), inner_(inner) {}

    void tone(float hertz, float ticks) override {
        if (hertz == kTickerClickHertz) {
            const std::string window = display_.Text(22, 4, 33);
            // Each frame moves the text one column on: its last character is new.
            // (A fresh message after a news screen shows only its last blanks.)
            if (text.empty()) text = window; else text += window.back();
        }
        inner_.tone(hertz, ticks);
    }
    void music(const std::string& tune) override {
        tuneAt.push_back(text.size());
        screenAtTune.push_back(display_.Dump());
        inner_.music(tune);
    }

    std::string text;                       // all that scrolled, in order
    std::vector<std::size_t> tuneAt;        // length of text when each tune began
    std::vector<std::string> screenAtTune;  // the screen shown when each tune began

private:
    HeadlessDisplay& display_;
    RecordingSpeaker& inner_;
};

// The real game on the headless platform with the ticker recorded. A plain
// struct, so that a table of cases can run each case in a fresh one.
struct TickerScenario {
    TickerScenario() { h.files.files["QUANDAT1.DAT"] = TestReference{}.Text(); }
    TickerScenario(const TickerScenario&) = delete;
    TickerScenario& operator=(const TickerScenario&) = delete;

    // A game in progress, as the setup leaves it.
    void SetUpTraders(int count, bool colour = true) { SetUpPlayingTraders(game, count, colour); }

    void RunUntilKeysEnd(Step from) {
        try {
            RunFrom(game, from);
        } catch (const ScriptEnded&) {
        }
    }

    // Whether text scrolled through the ticker, whole and unbroken.
    ::testing::AssertionResult Scrolled(const std::string& what) const {
        if (tape.text.find(what) != std::string::npos) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "\"" << what << "\" not in the ticker:\n" << tape.text;
    }

    std::string Row(int row) const { return h.display.Text(row); }
    std::string At(int row, int col, int len) const { return h.display.Text(row, col, len); }
    const Cell& CellAt(int row, int col) const { return h.display.At(row, col); }
    std::string Screen() const { return h.display.Dump(); }

    Headless h;
    TickerTape tape{h.display, h.speaker};
    Platform platform{h.display, h.keys, tape, h.random, h.clock, h.files};
    Game game{platform};
};

class TickerTest : public ::testing::Test, public TickerScenario {};

}  // namespace quandril::test
