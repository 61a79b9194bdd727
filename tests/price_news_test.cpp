/*
 * Checks the quarterly news report by comparing the whole text that ran through the ticker with a
 * string assembled from title, calendar, price changes, offer result and closing words. The
 * fixture loads reference data, then places a recording tape between the game and the headless
 * speaker. Tests set prices, calendar or offer directly in the state and call ShowPriceNews, or go
 * through MarketStep to see whether the report runs at all.
 */
#include <gtest/gtest.h>

#include "cycle/price_news.h"
#include "cycle/quarter_cycle.h"
#include "data/reference_data.h"
#include "support/cycle_helpers.h"
#include "support/fixture.h"
#include "support/ticker_tape.h"

namespace quandril {
namespace {

const std::string kTitle = std::string(28, ' ') + "........price changes for leading investments.......";
const std::string kEnd = "....end of report..........";

class PriceNewsTest : public ::testing::Test {
protected:
    PriceNewsTest() {
        LoadReferenceData(st, test::TestReference{}.Text());
        st.TraderCount = 1;
        game.con.SchemeColourNormal();
    }

    // Everything that ran through the ticker; the buffer's last character
    // is never shown (the next message would bring it in).
    static std::string Scrolled(const std::string& message) { return message.substr(0, message.size() - 1); }
    // The report for unmoved prices: one entry for each of the ten codes, with a blank where a
    // minus sign would stand.
    static std::string NoChanges() {
        std::string out;
        for (const char* code : {"AAA", "BBB", "CCC", "DDD", "EEE", "RER", "REC", "GLD", "SLV", "MMK"})
            out += std::string(code) + "..$ 0....";
        return out;
    }

    // Each member is built from those above it, so this order must be kept. The game is handed
    // tape as its speaker, and tones still reach h.speaker through it.
    Headless h;
    test::TickerTape tape{h.display, h.speaker};
    Platform platform{h.display, h.keys, tape, h.random, h.clock, h.files};
    Game game{platform};
    GameState& st = game.st;
};

TEST_F(PriceNewsTest, TitleNamesTheQuarterAboutToStart) {
    struct Case {
        float year, quarter;
        const char* title;
    };
    // Quarter 4 rolls over: year 3 quarter 4 is announced as year 4 quarter 1. The title is worked
    // out without storing the new date.
    const Case cases[] = {
        {1, 1, "..YEAR 1..QTR 2........."},
        {3, 4, "..YEAR 4..QTR 1........."},
        {15, 3, "..YEAR 15..QTR 4........."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The tape accumulates text, so each case has to start from an empty one.
        tape.text.clear();
        st.Year = c.year;
        st.Quarter = c.quarter;
        ShowPriceNews(game);
        EXPECT_EQ(tape.text, Scrolled(kTitle + c.title + NoChanges() + kEnd));
        EXPECT_EQ(st.Year, c.year);  // the calendar itself does not move
        EXPECT_EQ(st.Quarter, c.quarter);
    }
    EXPECT_EQ(h.display.Text(2, 1, 30), "     Q U A N D R I L  N E W S ");
}

TEST_F(PriceNewsTest, PriceChangesCarryTheirSignPosition) {
    // The change is the price less the previous price: 107 - 100 prints as "$ 7" and 97 - 100 as
    // "$-3", the minus taking the blank's place.
    st.Price(1) = 107;
    st.PrevPrice(1) = 100;
    st.Price(2) = 97;
    st.PrevPrice(2) = 100;
    st.Price(10) = 1;
    st.PrevPrice(10) = 1;
    st.Price(8) = 1400;  // 1000 up
    ShowPriceNews(game);
    const std::string changes = "AAA..$ 7....BBB..$-3....CCC..$ 0....DDD..$ 0....EEE..$ 0....RER..$ 0...."
                                "REC..$ 0....GLD..$ 1000....SLV..$ 0....MMK..$ 0....";
    EXPECT_EQ(tape.text, Scrolled(kTitle + "..YEAR 1..QTR 1........." + changes + kEnd));
}

TEST_F(PriceNewsTest, AnOfferAddsItsResultBeforeTheClosingWords) {
    struct Case {
        float kind, factor;
        std::string result;
    };
    // The percentage is (factor - 1) * 100, rounded down: 1.75 gives 75, and 0.999 gives -0.1,
    // shown as -1.
    const Case cases[] = {
        {2, 0.0f, "....SPECIAL TWO...returned...-100%....."},
        {4, 1.75f, "....SPECIAL FOUR...returned... 75%....."},
        {1, 0.999f, "....SPECIAL ONE...returned...-1%....."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        tape.text.clear();
        st.SpecialKind = c.kind;
        st.SpecialReturn = c.factor;
        ShowPriceNews(game);
        EXPECT_EQ(tape.text, Scrolled(kTitle + "..YEAR 1..QTR 1........." + NoChanges() + c.result + kEnd));
    }
}

TEST_F(PriceNewsTest, TheMarketStepSkipsTheReportWhileSkipNewsReportIsSet) {
    st.SkipNewsReport = true;
    // The market step still moves prices when the report is skipped, so the draws are needed in
    // both halves: three for each of ten investments.
    test::AddDraws(h.random, 30, 0.5f);
    EXPECT_EQ(MarketStep(game), Step::QuarterStart);
    EXPECT_TRUE(tape.text.empty());
    EXPECT_EQ(h.speaker.Tones(60.0f), 0);
    // Skipping leaves the screen alone as well as the ticker and the speaker.
    EXPECT_EQ(h.display.presents, 0);

    st.SkipNewsReport = false;  // "!" again
    test::AddDraws(h.random, 30, 0.5f);
    MarketStep(game);
    EXPECT_EQ(tape.text.substr(0, kTitle.size()), kTitle);
    EXPECT_GT(h.speaker.Tones(60.0f), 0);
}

}  // namespace
}  // namespace quandril
