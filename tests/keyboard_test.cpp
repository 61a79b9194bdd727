#include "console/keyboard.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace quandril {
namespace {

class KeyboardTest : public ::testing::Test {
protected:
    std::string Row24() {
        // Presenting first brings the display up to date with the console before the row is read.
        con.Present();
        return h.display.Text(24).substr(0, 12);
    }
    // Must stay above the console, which is built from its members; members are initialised in the
    // order they are declared.
    Headless h;
    Console con{h.display, h.keys, h.speaker, h.clock};
};

TEST_F(KeyboardTest, ReadLineKeepsAtMostTheLimit) {
    h.keys.Press("abcd");
    h.keys.Press(13);
    EXPECT_EQ(ReadLine(con, 3), "abc");
    EXPECT_EQ(Row24(), "?           ");  // Enter erases the typed text, keeps "? "
}

TEST_F(KeyboardTest, BackspaceRemovesTheLastCharacterOnScreenToo) {
    h.keys.Press("ab");
    h.keys.Press(8);
    int seen = 0;
    h.keys.onRead = [&] {
        // The handler runs before its key is delivered, so at the fourth read a, b and the
        // backspace have been dealt with. The prompt takes columns 1 and 2 and the a column 3,
        // which puts the cursor in column 4.
        if (++seen == 4) {  // waiting for the key after the backspace
            EXPECT_EQ(h.display.Text(24).substr(0, 5), "? a  ");
            EXPECT_EQ(h.display.last.cursorCol, 4);
            EXPECT_TRUE(h.display.last.cursorVisible);
        }
    };
    h.keys.Line("c");
    EXPECT_EQ(ReadLine(con, 12), "ac");
}

TEST_F(KeyboardTest, RefusedCodesAndEmptyEntry) {
    h.keys.Press(8);  // backspace on an empty entry
    // Codes 31 to 122 are accepted; these lie just outside that range or well beyond it.
    for (int c : {123, 124, 125, 126, 200, 30, kNonCharKey}) h.keys.Press(c);
    h.keys.Press(31);  // the lowest accepted code
    h.keys.Press(122);
    h.keys.Press(13);
    EXPECT_EQ(ReadLine(con, 12), std::string("\x1f") + "z");

    // Enter with nothing typed comes back as "e", not as an empty string.
    h.keys.Press(13);
    EXPECT_EQ(ReadLine(con, 12), "e");
}

TEST_F(KeyboardTest, ReadLineDiscardsTypeAhead) {
    h.keys.TypeAhead("zzz");
    h.keys.Line("ok");
    EXPECT_EQ(ReadLine(con, 12), "ok");
}

TEST_F(KeyboardTest, KeysThatArriveTogetherAtAnEntryAreAllTaken) {
    struct Case {
        const char* keys;
        int limit;
        const char* line;
    };
    for (const Case& c : {Case{"ZEN/B/100\r", 12, "ZEN/B/100"}, Case{"ALX\bICE\r", 21, "ALICE"},
                          Case{"abcd\r", 3, "abc"}, Case{"\r", 12, "e"}}) {
        h.keys.Together(c.keys);
        EXPECT_EQ(ReadLine(con, c.limit), c.line) << c.keys;
        EXPECT_EQ(Row24(), "?           ") << c.keys;
        EXPECT_EQ(h.keys.reads, static_cast<long>(std::string(c.keys).size())) << c.keys;
        h.keys.reads = 0;
    }
}

TEST_F(KeyboardTest, OnlyKeysTypedWhileTheGameWasBusyAreDiscarded) {
    // Typed while the screen was written: gone at the entry's first key.
    h.keys.TypeAhead("zz");
    h.keys.Together("ok\rn");
    EXPECT_EQ(ReadLine(con, 12), "ok");
    // The key that came with the line waits for the next question, past
    // its flush, and what was typed meanwhile is not taken before it.
    h.keys.TypeAhead("q");
    EXPECT_EQ(PressAnyKey(con), 'n');
    h.keys.Press("k");
    EXPECT_EQ(PressAnyKey(con), 'k');
    EXPECT_TRUE(h.keys.script.empty());
}

TEST_F(KeyboardTest, APasteAtTheEntryIsTakenAsTypedKeyByKey) {
    h.keys.Paste("ZEN/B/100");
    h.keys.Press(13);
    EXPECT_EQ(ReadLine(con, 12), "ZEN/B/100");

    // The same limit and refusals as typing; typing goes on after the paste.
    h.keys.Paste("a{b\x01" "cd");
    h.keys.Press(8);
    h.keys.Line("e");
    // The brace and code 1 are refused, a, b and c fill the limit and d is lost. The backspace
    // then removes c, and e takes its place.
    EXPECT_EQ(ReadLine(con, 3), "abe");
}

TEST_F(KeyboardTest, ALineEndInAPasteEndsTheEntryAndDropsTheRest) {
    h.keys.Paste("AB\rCD");
    EXPECT_EQ(ReadLine(con, 12), "AB");
    EXPECT_EQ(Row24(), "?           ");
    // Had CD been kept, it would come before this x in the next entry.
    h.keys.Line("x");
    EXPECT_EQ(ReadLine(con, 12), "x");
}

TEST_F(KeyboardTest, APasteOutsideALineEntryIsDropped) {
    h.keys.Paste("y");
    h.keys.Press("n");
    EXPECT_EQ(AskYesNo(con), 'n');
    h.keys.Paste("abc");
    h.keys.Press("k");
    EXPECT_EQ(PressAnyKey(con), 'k');
    for (int k : {kPasteStart, int('p'), kPasteEnd, int('t')}) h.keys.typeAhead.push_back(k);
    // A single poll passes over the whole paste and returns the key behind it.
    EXPECT_EQ(con.PollKey(), 't');
    EXPECT_EQ(con.PollKey(), kNoKey);
}

TEST_F(KeyboardTest, AskYesNoWaitsForAnAnswerAndEchoesIt) {
    // The x is passed over, and the answer keeps its capital.
    h.keys.Press("xY");
    EXPECT_EQ(AskYesNo(con), 'Y');
    EXPECT_EQ(Row24().substr(0, 4), "? Y ");
}

TEST_F(KeyboardTest, WaitKeysTakesTwoPresses) {
    h.keys.Press("ab");
    WaitKeys(con);
    EXPECT_TRUE(h.keys.script.empty());
}

TEST_F(KeyboardTest, WaitKeysWithAKeyWaitingEndsTheFirstPassAtOnce) {
    h.keys.TypeAhead("q");
    h.keys.Press("b");
    WaitKeys(con);  // first pass: q then nothing; second pass: b
    EXPECT_TRUE(h.keys.script.empty());
    EXPECT_TRUE(h.keys.typeAhead.empty());

    h.keys.TypeAhead("qq");  // the same key again keeps the first pass going
    h.keys.Press("c");
    WaitKeys(con);
    EXPECT_TRUE(h.keys.script.empty());
}

}  // namespace
}  // namespace quandril
