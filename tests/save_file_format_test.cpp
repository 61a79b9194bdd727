/*
 * Checks WriteSaveFile and ReadSaveFile against stored golden files as well as against each other,
 * so a mistake shared by both still shows. GoldenState supplies the state that a golden file
 * stands for, and ExpectSameSavedFields compares it with what was read. Tests that need a damaged
 * or rearranged file split a good one with Lines, edit it and put it together again with Join. The
 * reader fills the state it is given, returns false on refusal and leaves the reason in problem.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/save_file_format.h"
#include "support/saved_state.h"

namespace quandril {
namespace {

// Splits at CR LF only, so a lone LF stays inside its line. Text after the last CR LF is not
// returned but counts as a failure, which makes each use a check of the line ends too.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (std::size_t crlf; (crlf = text.find("\r\n", pos)) != std::string::npos; pos = crlf + 2)
        out.push_back(text.substr(pos, crlf - pos));
    EXPECT_EQ(pos, text.size()) << "text after the last CR LF";
    return out;
}

// The inverse of Lines: it ends the last line with CR LF as well, so splitting and joining a
// well-formed file gives the same bytes.
std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

TEST(SaveFileFormat, WritesTheGoldenFilesByteForByte) {
    struct Case {
        int traders;
        const char* golden;
        std::size_t lines;
    };
    // Each further trader adds twelve lines, so three more make 351 + 36 = 387.
    for (const Case& c : {Case{1, "one_trader.sav", 351}, Case{4, "four_traders.sav", 387}}) {
        SCOPED_TRACE(c.golden);
        const std::string expected = test::GoldenFile(c.golden);
        // Stops here when the golden file could not be read, rather than reporting a confusing
        // difference further down.
        ASSERT_FALSE(expected.empty());
        const std::string written = WriteSaveFile(test::GoldenState(c.traders));
        EXPECT_EQ(Lines(written).size(), c.lines);
        EXPECT_EQ(written, expected);
    }
}

// Reads stored bytes and not fresh output of the writer, so the reader is held to the format on
// its own.
TEST(SaveFileFormat, ReadsTheGoldenFilesBack) {
    for (int traders : {1, 4}) {
        const std::string file = test::GoldenFile(traders == 1 ? "one_trader.sav" : "four_traders.sav");
        GameState read;
        std::string problem;
        ASSERT_TRUE(ReadSaveFile(file, read, problem)) << problem;
        test::ExpectSameSavedFields(read, test::GoldenState(traders));
    }
}

TEST(SaveFileFormat, RoundTripKeepsTextsAndSevenDigitsAndDropsLeadingBlanksOfInitials) {
    GameState st = test::GoldenState(3);
    // Names may hold commas, since a name is read as a whole line and not as separated items.
    st.TraderName(1) = "SMITH, JOHN Q";
    st.TraderName(2) = "  two  blanks ,, ";
    st.TraderName(3) = "12 34";  // looks like numbers, still a name
    st.TraderInitials(1) = "  B";
    st.TraderInitials(2) = "5,6";
    st.TraderInitials(3) = " ";
    st.Cash(1) = -1234.567f;
    st.Cash(2) = -.25f;
    st.Price(3) = 12.375f;
    st.Price(4) = .5f;
    st.Shares(2, 4) = 1234567;
    st.TotalAssets(2) = 9999999;
    st.TotalAssets(3) = 12345678;  // eight digits: rounded to seven
    st.PriceHistory(5, 32) = 1.5e-8f;
    st.LastYearAssets(4) = -3.0e9f;
    const std::string file = WriteSaveFile(st);
    EXPECT_NE(file.find("-1234.567 \r\n"), std::string::npos);
    // Seven digits are kept, so 12345678 is written as 1.234568E+07 and comes back as 12345680.
    EXPECT_NE(file.find(" 1.234568E+07 \r\n"), std::string::npos);

    GameState read;
    std::string problem;
    ASSERT_TRUE(ReadSaveFile(file, read, problem)) << problem;
    EXPECT_EQ(read.TraderName(1), "SMITH, JOHN Q");
    EXPECT_EQ(read.TraderName(2), "  two  blanks ,, ");
    EXPECT_EQ(read.TraderName(3), "12 34");
    EXPECT_EQ(read.TraderInitials(1), "B");
    EXPECT_EQ(read.TraderInitials(2), "5,6");
    EXPECT_EQ(read.TraderInitials(3), "");
    EXPECT_EQ(read.TotalAssets(3), 12345680.0f);
    // The expected state takes over the three values that the file is meant to change, so the
    // comparison below covers all the others unchanged.
    st.TraderInitials(1) = "B";
    st.TraderInitials(3) = "";
    st.TotalAssets(3) = 12345680.0f;
    test::ExpectSameSavedFields(read, st);
}

TEST(SaveFileFormat, NamesAndInitialsAreCutToWhatTheEntryTakes) {
    GameState st = test::GoldenState(4);
    st.TraderInitials(1) = "ABCD";
    // The order shows in the result: cutting to three characters first would leave only blanks,
    // and the initials would come back empty instead of XYZ.
    st.TraderInitials(2) = "   XYZW";  // the blanks go first
    st.TraderInitials(3) = "ABC";
    st.TraderName(1) = std::string(21, 'N');
    // A name far beyond the limit must be cut like one that is a single character too long,
    // without upsetting the lines after it.
    st.TraderName(2) = std::string(2000, 'M');
    // Exactly at the limit, so nothing may be lost.
    st.TraderName(3) = std::string(20, 'L');
    GameState read;
    std::string problem;
    ASSERT_TRUE(ReadSaveFile(WriteSaveFile(st), read, problem)) << problem;
    EXPECT_EQ(read.TraderInitials(1), "ABC");
    EXPECT_EQ(read.TraderInitials(2), "XYZ");
    EXPECT_EQ(read.TraderInitials(3), "ABC");
    EXPECT_EQ(read.TraderName(1), std::string(20, 'N'));
    EXPECT_EQ(read.TraderName(2), std::string(20, 'M'));
    EXPECT_EQ(read.TraderName(3), std::string(20, 'L'));
    EXPECT_EQ(read.TraderName(4), "DAN D");
}

TEST(SaveFileFormat, ReadsOnlyTheSavedFields) {
    GameState scratch;
    // Set beforehand because ReadSaveFile writes into an existing state: a reader that cleared it
    // first would lose the reference data and flags kept there.
    scratch.InvCode(1) = "AAA";
    scratch.SkipNewsReport = true;
    scratch.Cash(2) = 77;  // a trader slot the one-trader file does not carry
    std::string problem;
    ASSERT_TRUE(ReadSaveFile(test::GoldenFile("one_trader.sav"), scratch, problem)) << problem;
    EXPECT_EQ(scratch.InvCode(1), "AAA");
    EXPECT_TRUE(scratch.SkipNewsReport);
    EXPECT_EQ(scratch.Cash(2), 77);
}

TEST(SaveFileFormat, NumbersMaySitAnywhereBetweenBlanksCommasAndLineEnds) {
    // One trader: the first line spread over lines and commas, the account on
    // one line, empty lines between items, bare LF line ends at the end.
    std::vector<std::string> lines = Lines(test::GoldenFile("one_trader.sav"));
    // The nine numbers of the first line in new surroundings. The comma that ends the first piece,
    // its line end and the empty line after it form one gap together, not an empty item.
    std::vector<std::string> edited = {"1,3,", "", "  1 , 44", "27.5,300,5,0,9"};
    std::string account;
    for (int i = 1; i <= 12; ++i) account += lines[static_cast<std::size_t>(i)] + ",";
    edited.push_back(account);
    edited.push_back("");
    for (std::size_t i = 13; i < lines.size(); ++i) edited.push_back(lines[i]);
    std::string file = Join(edited);
    // The last investment block with LF alone.
    const std::size_t tail = file.size() - 33 * 5;
    std::string lf = file.substr(tail);
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
    file = file.substr(0, tail) + lf;

    GameState read;
    std::string problem;
    ASSERT_TRUE(ReadSaveFile(file, read, problem)) << problem;
    test::ExpectSameSavedFields(read, test::GoldenState(1));
}

TEST(SaveFileFormat, OfTwoCompleteSetsOfInvestmentBlocksTheSecondWins) {
    // Differs from the first state only in fields of the investment blocks, the one part that is
    // appended below.
    GameState second = test::GoldenState(1);
    for (int k = 1; k <= kInvestments; ++k) {
        second.Price(k) = 500 + static_cast<float>(k);
        second.TrendDir(k) = 1;
        second.PriceHistory(k, 32) = 7;
    }
    std::vector<std::string> a = Lines(WriteSaveFile(test::GoldenState(1)));
    std::vector<std::string> b = Lines(WriteSaveFile(second));
    // The last 330 lines are the investment blocks, 33 for each of ten investments. The first line
    // and the account are not repeated.
    a.insert(a.end(), b.end() - 330, b.end());
    a.push_back("");  // trailing empty lines are no data

    GameState read;
    std::string problem;
    ASSERT_TRUE(ReadSaveFile(Join(a), read, problem)) << problem;
    test::ExpectSameSavedFields(read, second);

    // A third set that stops short fails the whole file.
    a.insert(a.end(), b.end() - 330, b.end() - 1);
    // Two good sets come before the broken one, yet the reader may not fall back on them.
    EXPECT_FALSE(ReadSaveFile(Join(a), read, problem));
    EXPECT_FALSE(problem.empty());
}

TEST(SaveFileFormat, EveryPrefixOfAGoodFileIsRefused) {
    const std::string file = test::GoldenFile("four_traders.sav");
    // The longest prefix lacks just the final LF and is refused too: without its line end, a last
    // number cannot be told from one that was cut off.
    for (std::size_t n = 0; n < file.size(); ++n) {
        GameState read;
        // New for each prefix, so a message from the round before cannot satisfy the check below.
        std::string problem;
        ASSERT_FALSE(ReadSaveFile(file.substr(0, n), read, problem)) << "prefix of " << n << " bytes";
        ASSERT_FALSE(problem.empty()) << n;
    }
}

TEST(SaveFileFormat, ADosEndOfFileMarkAfterTheLastItemIsIgnored) {
    for (int traders : {1, 4}) {
        SCOPED_TRACE(traders);
        const std::string file = test::GoldenFile(traders == 1 ? "one_trader.sav" : "four_traders.sav");
        // This text alone is one of the prefixes refused above. With the mark behind it, it must
        // load, as the mark then ends the last number.
        const std::string unended = file.substr(0, file.size() - 2);  // the last line without its CR LF
        for (const std::string& marked :
             {file + "\x1a", file + "\x1a\r\n", file + "\x1a\n", unended + "\x1a", unended + "\x1a\r\n"}) {
            GameState read;
            std::string problem;
            ASSERT_TRUE(ReadSaveFile(marked, read, problem)) << problem;
            test::ExpectSameSavedFields(read, test::GoldenState(traders));
        }
    }
}

TEST(SaveFileFormat, AFileCutShortIsRefusedWithTheMarkToo) {
    const std::string file = test::GoldenFile("four_traders.sav");
    // The search starts before the final LF and so finds the one that ends the line before. One
    // past it is the start of the last line.
    const std::size_t lastLine = file.rfind('\n', file.size() - 2) + 1;
    // Stops short of the last line, because the mark can end a number there: a last number missing
    // some digits would still look complete.
    for (std::size_t n = 0; n < lastLine; ++n) {
        GameState read;
        std::string problem;
        ASSERT_FALSE(ReadSaveFile(file.substr(0, n) + "\x1a", read, problem)) << "prefix of " << n << " bytes";
        ASSERT_FALSE(problem.empty()) << n;
    }
    GameState read;
    std::string problem;
    EXPECT_FALSE(ReadSaveFile(file + "\x1a\x1a", read, problem)) << "only one mark, at the very end";
    // The mark is accepted only where nothing but a line end follows it, so an item behind it
    // fails the file even though all the data came before.
    EXPECT_FALSE(ReadSaveFile(file + "\x1a" + "5 \r\n", read, problem)) << "nothing after the mark";
}

TEST(SaveFileFormat, RefusesValuesOutOfRangeAndMalformedNumbers) {
    // Line and item (0-based) of the one-trader golden file, and what goes there.
    struct Case {
        // Counted from 0 as an index into Lines, whereas the reader's messages count lines from 1,
        // hence the + 1 in the checks.
        std::size_t line;
        std::size_t item;
        const char* value;
    };
    const Case cases[] = {
        {0, 0, "0"},    {0, 0, "5"},    {0, 0, "2.5"},  {0, 0, "-1"},   // TraderCount
        {0, 1, "0"},    {0, 1, "17"},                                   // Year
        {0, 2, "0"},    {0, 2, "5"},    {0, 2, "1.5"},                  // Quarter
        {0, 7, "2"},    {0, 7, ".5"},   {0, 7, "-1"},                   // HistoryFull
        {0, 8, "1"},    {0, 8, "33"},   {0, 8, "8.5"},                  // HistoryNext
        {21, 3, "2"},   {21, 3, "-2"},  {21, 3, ".5"},                  // TrendDir
        {1, 0, "-1"},   {10, 0, "-.001"},                               // shares
        {13, 0, "-40"},                                                 // IRA shares
        {0, 3, "4x4"},  {0, 3, "abc"},  {0, 3, "--1"}, {0, 3, "1E"},    // malformed
        {0, 3, "1.2.3"}, {11, 0, "1E39"}, {350, 0, "-1E39"}, {25, 0, "+"},  // not finite, bare sign
    };
    const std::vector<std::string> lines = Lines(test::GoldenFile("one_trader.sav"));
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line + 1) + " item " + std::to_string(c.item) + " = " + c.value);
        // A new copy for each case, so that exactly one value is wrong at a time.
        std::vector<std::string> edited = lines;
        std::string& line = edited[c.line];
        // Items are blank-separated: find the c.item-th one and replace it.
        std::size_t pos = 0;
        // Steps from item to item: in " 1  3 " item 0 starts at 1, the blank after it is at 2, and
        // the next search finds item 1 at 4.
        for (std::size_t i = 0;; ++i) {
            pos = line.find_first_not_of(' ', pos);
            // Catches a table entry that names more items than the line has, which would otherwise
            // index past the text.
            ASSERT_NE(pos, std::string::npos);
            if (i == c.item) break;
            pos = line.find(' ', pos);
        }
        const std::size_t end = line.find(' ', pos);
        // The new value may be shorter or longer than the old one, as items are found by blanks
        // and not by column.
        line.replace(pos, end - pos, c.value);
        GameState read;
        std::string problem;
        EXPECT_FALSE(ReadSaveFile(Join(edited), read, problem));
        // A refusal is not enough: the message must name the line that was edited, or the file
        // could have failed for another reason.
        EXPECT_NE(problem.find("line " + std::to_string(c.line + 1)), std::string::npos) << problem;
    }
}

}  // namespace
}  // namespace quandril
