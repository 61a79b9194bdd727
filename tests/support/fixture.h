#pragma once
// Scenario support: the real game on the headless platform, a small
// reference data file of the tests' own, and screen readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/driver.h"
#include "game/game.h"
#include "data/reference_data.h"
#include "platform/headless/headless.h"

namespace quandril::test {

// Reference data of the tests' own: round numbers, swings and drifts of 0
// unless a test sets them, so figures follow from the rules alone.
struct TestReference {
    struct Investment {
        std::string code, alt, type;
        float price, prevPrice, spread, min, swing, drift;
    };
    std::vector<Investment> inv = {
        {"AAA", "aaa", "STOCK A", 100, 100, 0, 1, 0, 0},
        {"BBB", "bbb", "STOCK B", 50, 50, 0, 1, 0, 0},
        {"CCC", "ccc", "STOCK C", 20, 20, 0, 1, 0, 0},
        {"DDD", "ddd", "STOCK D", 10, 10, 0, 1, 0, 0},
        {"EEE", "eee", "STOCK E", 40, 40, 0, 1, 0, 0},
        {"RER", "rer", "RES RE", 25, 25, 0, 1, 0, 0},
        {"REC", "rec", "COM RE", 30, 30, 0, 1, 0, 0},
        {"GLD", "gld", "GOLD", 400, 400, 0, 1, 0, 0},
        {"SLV", "slv", "SILVER", 200, 200, 0, 1, 0, 0},
        {"MMK", "mmk", "MONEY MKT", 100, 100, 0, 1, 0, 0},
    };
    float prevStockAvg = 44, prevRealEstateAvg = 27, prevMetalsAvg = 300, adviceFee = 5;
    std::vector<std::string> specials = {"SPECIAL ONE", "SPECIAL TWO", "SPECIAL THREE", "SPECIAL FOUR"};
    std::vector<float> controlMin = {500, 500, 500, 500, 500};
    std::vector<float> taxBase = {1000, 1000, 1000, 1000};
    std::vector<std::string> events = {
        "WIN 1", "WIN 2", "WIN 3", "WIN 4", "WIN 5", "WIN 6", "WIN 7", "WIN 8", "WIN 9", "MILLION",
        "LOSS 11", "LOSS 12", "LOSS 13", "LOSS 14", "LOSS 15", "LOSS 16", "LOSS 17", "LOSS 18", "LOSS 19",
        "ALL CASH"};
    std::vector<float> chartColours = std::vector<float>(32, 14);

    // The file text: one block, CR LF line ends.
    std::string Text() const;
};

std::string Num(float v);

// A game in progress with the tests' reference data, as the setup leaves it:
// the monitor type chosen and count traders with $1,000,000 each.
void SetUpPlayingTraders(Game& game, int count, bool colour);

class GameTest : public ::testing::Test {
protected:
    GameTest() { h.files.files["QUANDAT1.DAT"] = TestReference{}.Text(); }

    // Loads reference data straight into the state (no start-up screens).
    void LoadReference(const TestReference& ref = TestReference{}) { LoadReferenceData(game.st, ref.Text()); }
    // A game in progress: monitor type and traders set up as the setup would.
    void SetUpTraders(int count, bool colour = true);

    // Runs the driver from a step until the key script runs out.
    void RunUntilKeysEnd(Step from);

    std::string Row(int row) const { return h.display.Text(row); }
    std::string At(int row, int col, int len) const { return h.display.Text(row, col, len); }
    const Cell& CellAt(int row, int col) const { return h.display.At(row, col); }
    std::string Screen() const { return h.display.Dump(); }

    Headless h;
    Game game{h.platform};
};

}  // namespace quandril::test
