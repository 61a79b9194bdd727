/*
 * Plays turns with scripted keys and checks the help screen drawn during them, then tests by
 * itself the function that splits a long path into rows. The fixture copies the display at each
 * key wait, because the help has gone again by the time the turns have run. One test holds the
 * kept copy against a picture of its characters and another of its colours. The other looks
 * through the copies for a repeat of the statement, and checks that the help leaves random draws,
 * statement count and cash alone.
 */
#include "transactions/help_screen.h"

#include <gtest/gtest.h>

#include "support/screen_picture.h"
#include "support/turn_helpers.h"

namespace quandril {
namespace {

using test::Padded;

class HelpScreenTest : public test::TurnTest {
protected:
    HelpScreenTest() {
        // The path has 42 characters, more than a row of the 40-column screen can hold, so the
        // picture below shows it broken over two rows.
        game.guidePath = "/usr/share/doc/quandril/investors-guide.md";
        // Setting onRead replaces the handler already there, so that one is copied into the
        // capture and run first; without this its recording would stop.
        h.keys.onRead = [this, recordRows = h.keys.onRead] {
            recordRows();
            frames.push_back(h.display.last);
            // A search from position 0 that must also match at 0 is a test of how the row begins.
            // A later help screen overwrites an earlier one, so the last one seen is kept.
            if (Row(1).rfind(" TRANSACTION COMMANDS", 0) == 0) help = h.display.last;
        };
    }
    // Every key wait's screen, with its colours and cursor.
    std::vector<Frame> frames;
    // Stays a default frame when no help was drawn, and the checks on its text then fail.
    Frame help{};
};

TEST_F(HelpScreenTest, OneScreenOfCommandsCostsAndTheGuide) {
    Type({"?"});
    // This key ends the help. Without it the script would have nothing for the help's key wait.
    h.keys.Press("x");
    Quiet(1);
    RunTurns();
    const std::string_view screen = R"(
        | TRANSACTION COMMANDS                   |  1
        | AAA/B/100  buy 100 shares of AAA       |  2
        | AAA/S/100  sell 100 shares of AAA      |  3
        | AAA/B/A    buy for cash + 19% of assets|  4
        | AAA/S/A    sell every share held       |  5
        | F/A        advice, for the fee shown   |  6
        | R/O        who controls each stock     |  7
        | BCT AAA    bar chart of AAA's prices   |  8
        | SPE/B/50   $50,000 in the special      |  9
        | IRA/B/500  500 MMK shares into IRA     |  10
        | IRA/S/500  out of IRA (QTR 4 only)     |  11
        | $          give cash to a trader       |  12
        | * or !     price news off or on        |  13
        | ENTER      end of the turn             |  14
        | Amounts of money are in $000.          |  15
        |                                        |  16
        | COSTS                                  |  17
        | commission: 1.5% on each buy and sale  |  18
        | RER lots: 1000 shares, REC: 2500       |  19
        | credit line: a fifth of total assets   |  20
        | interest on debt: 4% a quarter         |  21
        | INVESTORS GUIDE                        |  22
        | /usr/share/doc/quandril/               |  23
        | investors-guide.md                     |  24
        |        PRESS ANY KEY TO RETURN         |  25
    )";
    // The kept copy is compared, not the display, which has moved on since the key was pressed.
    EXPECT_TRUE(test::ShowsPicture(help, screen));
    // The panel's black on white, the headings white on blue across the row.
    const std::string_view colours = R"(
        |mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm|  1
        |........................................|  2
        |........................................|  3
        |........................................|  4
        |........................................|  5
        |........................................|  6
        |........................................|  7
        |........................................|  8
        |........................................|  9
        |........................................|  10
        |........................................|  11
        |........................................|  12
        |........................................|  13
        |........................................|  14
        |........................................|  15
        |........................................|  16
        |mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm|  17
        |........................................|  18
        |........................................|  19
        |........................................|  20
        |........................................|  21
        |mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm|  22
        |........................................|  23
        |........................................|  24
        |........................................|  25
    )";
    // Each letter of the picture stands for a pair of text and background colour: a dot is 0 on 7,
    // an m is 7 on 1.
    EXPECT_TRUE(test::ShowsColours(help, {{'.', 0, 7}, {'m', 7, 1}}, colours));
    EXPECT_EQ(help.border, 1);
}

TEST_F(HelpScreenTest, AnyKeyPutsTheStatementBackAsItWasAndNothingOfTheTurnChanges) {
    for (const std::string word : {"?", "help", "HELP"}) {
        Cast(1);
        // Both are emptied for each word, so that a help screen or statement left from the word
        // before cannot satisfy the checks.
        frames.clear();
        help = Frame{};
        // Tips on the screen first, so that the statement is more than a fresh draw.
        Type({"F/A", word});
        Draws({0.99f, 0.2f, 0.0f, 0.5f, 0.99f});  // a valuation, two tips, a valuation
        h.keys.Press("q");
        RunTurns();
        EXPECT_EQ(help.at(1, 2).ch, 'T') << word;
        const auto prompts = Prompts();
        // One prompt at the start, one after the advice and one after the help.
        ASSERT_EQ(prompts.size(), 3u) << word;
        // A tip really is on the statement when the help is called; otherwise a plain redraw would
        // pass as a restored screen.
        EXPECT_EQ(prompts[1][15].substr(30, 8), "Sell AAA") << word;
        // The statement after the help is the one before it, cell for cell.
        ASSERT_GE(frames.size(), 2u);
        // This refers into the vector, as does the pointer below, so no frame may be added while
        // they are in use.
        const Frame& after = frames.back();
        const Frame* before = nullptr;
        // The address test keeps the last frame from matching itself, without which the search
        // would always succeed.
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
    // The second argument is the width of a row. The split comes after the last slash that fits:
    // 24 characters, then the remaining 18.
    EXPECT_EQ(BreakPath("/usr/share/doc/quandril/investors-guide.md", 38),
              (Rows{"/usr/share/doc/quandril/", "investors-guide.md"}));
    EXPECT_EQ(BreakPath("/a/b", 38), (Rows{"/a/b"}));
    EXPECT_EQ(BreakPath("/abcdefgh", 4), (Rows{"/abc", "defg", "h"}));  // no slash to break at
    // The second slash is the sixth character, so the first row fills its width exactly.
    EXPECT_EQ(BreakPath("ab/cd/ef", 6), (Rows{"ab/cd/", "ef"}));
    // An empty path gives no rows at all, not one empty row.
    EXPECT_EQ(BreakPath("", 38), Rows{});
}

}  // namespace
}  // namespace quandril
