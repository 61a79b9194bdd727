#include "transactions/help_screen.h"

#include <gtest/gtest.h>

#include "support/turn_helpers.h"

namespace quandril {
namespace {

using test::Padded;

class HelpScreenTest : public test::TurnTest {
protected:
    HelpScreenTest() {
        game.guidePath = "/usr/share/doc/quandril/investors-guide.md";
        h.keys.onRead = [this, recordRows = h.keys.onRead] {
            recordRows();
            frames.push_back(h.display.last);
            if (Row(1).rfind(" TRANSACTION COMMANDS", 0) == 0) help = h.display.last;
        };
    }
    std::string HelpRow(int row) const {
        std::string out;
        for (int c = 1; c <= kCols; ++c) out += static_cast<char>(help.at(row, c).ch);
        return out;
    }
    // Every key wait's screen, with its colours and cursor.
    std::vector<Frame> frames;
    Frame help{};
};

TEST_F(HelpScreenTest, OneScreenOfCommandsCostsAndTheGuide) {
    Type({"?"});
    h.keys.Press("x");
    Quiet(1);
    RunTurns();
    const char* picture[] = {
        " TRANSACTION COMMANDS",
        " AAA/B/100  buy 100 shares of AAA",
        " AAA/S/100  sell 100 shares of AAA",
        " AAA/B/A    buy all the cash allows",
        " AAA/S/A    sell every share held",
        " F/A        advice, for the fee shown",
        " R/O        who controls each stock",
        " BCT AAA    bar chart of AAA's prices",
        " SPE/B/50   $50,000 in the special",
        " IRA/B/500  500 MMK shares into IRA",
        " IRA/S/500  out of IRA (QTR 4 only)",
        " $          give cash to a trader",
        " * or !     price news off or on",
        " ENTER      end of the turn",
        " Amounts of money are in $000.",
        "",
        " COSTS",
        " commission: 1.5% on each buy and sale",
        " RER lots: 1000 shares, REC: 2500",
        " credit line: a fifth of total assets",
        " interest on debt: 4% a quarter",
        " INVESTORS GUIDE",
        " /usr/share/doc/quandril/",
        " investors-guide.md",
        "        PRESS ANY KEY TO RETURN",
    };
    for (int r = 1; r <= kRows; ++r) EXPECT_EQ(HelpRow(r), Padded(picture[r - 1])) << r;
    // The headings white on blue across the row, the rest the panel's black on white.
    for (int r = 1; r <= kRows; ++r) {
        const bool heading = r == 1 || r == 17 || r == 22;
        for (int c : {1, 2, 20, 40}) {
            EXPECT_EQ(help.at(r, c).fg, heading ? 7 : 0) << r << "," << c;
            EXPECT_EQ(help.at(r, c).bg, heading ? 1 : 7) << r << "," << c;
        }
    }
}

TEST_F(HelpScreenTest, AnyKeyPutsTheStatementBackAsItWasAndNothingOfTheTurnChanges) {
    for (const std::string word : {"?", "help", "HELP"}) {
        Cast(1);
        frames.clear();
        help = Frame{};
        // Tips on the screen first, so that the statement is more than a fresh draw.
        Type({"F/A", word});
        Draws({0.99f, 0.2f, 0.0f, 0.5f, 0.99f});  // a valuation, two tips, a valuation
        h.keys.Press("q");
        RunTurns();
        EXPECT_EQ(help.at(1, 2).ch, 'T') << word;
        const auto prompts = Prompts();
        ASSERT_EQ(prompts.size(), 3u) << word;
        EXPECT_EQ(prompts[1][15].substr(30, 8), "Sell AAA") << word;
        // The statement after the help is the one before it, cell for cell.
        ASSERT_GE(frames.size(), 2u);
        const Frame& after = frames.back();
        const Frame* before = nullptr;
        for (const Frame& f : frames)
            if (&f != &after && f == after) before = &f;
        EXPECT_NE(before, nullptr) << word;
        EXPECT_EQ(prompts[2], prompts[1]) << word;
        EXPECT_EQ(h.random.taken, 5) << word;        // no event chance drawn
        EXPECT_FLOAT_EQ(st().StatementCount, 2) << word;  // no statement counted
        EXPECT_FLOAT_EQ(st().Cash(1), 995) << word;      // the fee once
    }
}

TEST(BreakPath, AfterASlashWhereOneFallsInTheRow) {
    using Rows = std::vector<std::string>;
    EXPECT_EQ(BreakPath("/usr/share/doc/quandril/investors-guide.md", 38),
              (Rows{"/usr/share/doc/quandril/", "investors-guide.md"}));
    EXPECT_EQ(BreakPath("/a/b", 38), (Rows{"/a/b"}));
    EXPECT_EQ(BreakPath("/abcdefgh", 4), (Rows{"/abc", "defg", "h"}));  // no slash to break at
    EXPECT_EQ(BreakPath("ab/cd/ef", 6), (Rows{"ab/cd/", "ef"}));
    EXPECT_EQ(BreakPath("", 38), Rows{});
}

}  // namespace
}  // namespace quandril
