// The browsers' protocol: cells sent as changed runs come out as the frame
// they were made from, every message keeps its bound, and the decoder of
// the page's messages refuses whatever is not exactly one of its kinds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "server/web/protocol.h"

namespace quandril::server::web {
namespace {

// Fills a frame with a repeatable pattern. The salt shifts characters and foregrounds but not
// backgrounds, so frames made with the salts used here (0, 2, 5 and 9) differ in every cell's
// character.
Frame Patterned(int salt) {
    Frame f;
    for (std::size_t i = 0; i < f.cells.size(); ++i) {
        f.cells[i].ch = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(salt)) % 256);
        f.cells[i].fg = static_cast<std::uint8_t>((i + static_cast<std::size_t>(salt)) % 16);
        f.cells[i].bg = static_cast<std::uint8_t>((i / 3) % 16);
    }
    f.border = 1;
    f.cursorRow = 3;
    f.cursorCol = 9;
    return f;
}

// Each case changes a chosen set of cells, encodes the difference, and applies it to a copy of the
// old frame. The result must equal the new frame, so both a missed change and a stray write fail.
TEST(WebProtocolCells, ChangedRunsRebuildTheFrameAndStayWithinTheirBound) {
    struct Case {
        const char* what;
        std::function<bool(std::size_t)> change;
    };
    // The cases vary the gaps between changed cells. A run costs three bytes (a two-byte start and
    // a one-byte count) plus two per cell, so an unchanged gap of one cell is cheaper to send than
    // a new run, while a gap of two is not. The last case makes runs of 255 cells, the longest a
    // one-byte count can state.
    const Case cases[] = {
        {"one cell", [](std::size_t i) { return i == 417; }},
        {"the first and the last", [](std::size_t i) { return i == 0 || i == 999; }},
        {"every cell", [](std::size_t) { return true; }},
        {"every other", [](std::size_t i) { return i % 2 == 0; }},
        {"every third", [](std::size_t i) { return i % 3 == 0; }},
        {"every fourth", [](std::size_t i) { return i % 4 == 1; }},
        {"a row", [](std::size_t i) { return i / 40 == 24; }},
        {"all but the gaps of one", [](std::size_t i) { return i % 256 != 255; }},
    };
    for (const Case& c : cases) {
        const Frame before = Patterned(0);
        Frame now = before;
        // 255 - ch can never equal ch, so each selected cell really does change.
        for (std::size_t i = 0; i < now.cells.size(); ++i)
            if (c.change(i)) now.cells[i] = Cell{static_cast<std::uint8_t>(255 - now.cells[i].ch), 14, 9, 0};
        now.cursorVisible = true;
        const std::string message = EncodeCells(&before, now);
        EXPECT_LE(message.size(), kMaxServerMessage) << c.what;
        Frame page = before;
        ASSERT_TRUE(ApplyCells(message, page)) << c.what;
        EXPECT_EQ(page, now) << c.what;
    }
}

TEST(WebProtocolCells, AWholeFrameFromNothingAndNoMessageForNoChange) {
    const Frame now = Patterned(5);
    // The page starts as a default frame, so it can only equal the patterned one if a null
    // previous frame makes the encoder send everything that differs from the default.
    Frame page;
    ASSERT_TRUE(ApplyCells(EncodeCells(nullptr, now), page));
    EXPECT_EQ(page, now);
    EXPECT_EQ(EncodeCells(&now, now), "");
    Frame moved = now;
    moved.cursorCol = 10;  // only the cursor: still sent
    const std::string message = EncodeCells(&now, moved);
    // Five bytes are the header alone: kind, border, cursor row, cursor column and one more byte,
    // with no runs after it.
    EXPECT_EQ(message.size(), 5u);
    // The page still holds the frame applied above, which is the base this message was encoded
    // against.
    ASSERT_TRUE(ApplyCells(message, page));
    EXPECT_EQ(page, moved);
}

TEST(WebProtocolCells, ABrokenCellsMessageLeavesTheFrameAlone) {
    const Frame now = Patterned(2);
    const std::string good = EncodeCells(nullptr, now);
    // The lengths are given explicitly because the literals contain zero bytes that would
    // otherwise end them. In the third case the run starts at 0x03e7 = 999 and counts two cells,
    // so its second would be cell 1000, one past the end.
    const std::string cases[] = {
        good.substr(0, 4),                  // no cursor
        good.substr(0, good.size() - 1),    // a run cut short
        std::string("\x02\x00\x01\x01\x00\x03\xe7\x02\x41\x07\x41\x07", 12),  // past the last cell
        std::string("\x02\x00\x01\x01\x00\x00\x00\x00", 8),                   // a run of none
        std::string("\x02\x10\x01\x01\x00", 5),                               // no such border colour
        std::string("\x02\x00\x1a\x01\x00", 5),                               // row 26
        std::string("\x03\x00\x01\x01\x00", 5),                               // not cells at all
    };
    for (const std::string& m : cases) {
        // Salt 9 gives other characters than the message's salt 2 in every cell. A decoder that
        // wrote the complete runs before noticing the cut one would therefore be caught.
        Frame page = Patterned(9);
        EXPECT_FALSE(ApplyCells(m, page));
        EXPECT_EQ(page, Patterned(9));
    }
}

TEST(WebProtocolServer, HelloStatusPanelFarewellAndSeatHaveTheirShapes) {
    const std::string hello = EncodeHello(kHelloTakesChat);
    // Three leading bytes, then 256 code points of two bytes each, high byte first.
    ASSERT_EQ(hello.size(), 3u + 512u);
    EXPECT_EQ(hello[1], static_cast<char>(kProtocolVersion));
    EXPECT_EQ(hello[2], static_cast<char>(kHelloTakesChat));
    // The casts keep bytes of 0x80 and up from being sign-extended where char is signed; the low
    // byte of 0x2588 is one of them.
    const auto glyph = [&](std::size_t code) {
        return (static_cast<unsigned char>(hello[3 + 2 * code]) << 8) | static_cast<unsigned char>(hello[4 + 2 * code]);
    };
    EXPECT_EQ(glyph('A'), 'A');
    EXPECT_EQ(glyph(1), 0x263a);    // the smiling face
    EXPECT_EQ(glyph(0xdb), 0x2588); // the full block

    // Text that is too long is cut to the limit, not refused; the extra byte is the message kind.
    EXPECT_EQ(EncodeStatus(std::string(200, 'X')).size(), 1 + kMostStatus);

    // Forty rows of one cell, asked for at 100 columns, exceed both limits, so this covers
    // clipping and padding together.
    const std::vector<std::vector<Cell>> rows(40, std::vector<Cell>{Cell{'A', 14, 1, 0}});
    const std::string panel = EncodePanel(rows, 100);
    ASSERT_EQ(panel.size(), 3u + 2u * kMostPanelRows * kMostPanelCols);
    EXPECT_LE(panel.size(), kMaxServerMessage);
    // The attribute byte is background * 16 + foreground: 1 * 16 + 14 = 0x1e. The literal is split
    // because A is a hex digit and would be read as part of the \x3c escape.
    EXPECT_EQ(panel.substr(1, 4), std::string("\x1e\x3c" "A\x1e", 4));  // 30 x 60; 'A', yellow on blue
    EXPECT_EQ(panel.substr(5, 2), std::string(" \x07", 2));             // the short row padded with blanks

    // Newlines pass through, while escape, carriage return and delete each become a question mark,
    // leaving the rest of the escape sequence as plain text.
    EXPECT_EQ(EncodeFarewell("BYE\x1b[2J\nTHE LINE\r\x7f"), "\x06" "BYE?[2J\nTHE LINE??");
    EXPECT_EQ(EncodeFarewell(std::string(5000, 'a')).size(), 1 + kMostFarewell);

    std::array<std::uint8_t, kTokenBytes> token{};
    token[0] = 0xab;
    token[15] = 0x01;
    const std::string seat = EncodeSeat(token, "K7QX2M");
    // One kind byte, 16 token bytes at 1 to 16, then the six-character code from 17.
    ASSERT_EQ(seat.size(), 23u);
    EXPECT_EQ(seat[1], '\xab');
    EXPECT_EQ(seat[16], '\x01');
    EXPECT_EQ(seat.substr(17), "K7QX2M");
    EXPECT_EQ(EncodeBell(), "\x05");
    EXPECT_EQ(EncodeTurn(), "\x09");
}

TEST(WebProtocolServer, AMovedMessageCarriesOnlyAGamesPathAndReadsBackAsIt) {
    for (const std::string& path : {std::string("N3WQ8Z"), std::string("watch-N3WQ8Z"), std::string(kMostPath, 'A')}) {
        const std::string m = EncodeMoved(path);
        EXPECT_EQ(m, "\x08" + path);
        std::string read;
        ASSERT_TRUE(ReadMoved(m, read)) << path;
        EXPECT_EQ(read, path);
    }
    // Nothing is sent for what no address of a game is.
    for (const std::string& path : {std::string(), std::string("K7Q/../x"), std::string("K7Q%2F"),
                                   std::string(kMostPath + 1, 'A'), std::string("K7\nQ")})
        EXPECT_EQ(EncodeMoved(path), "") << path;
    const std::string refused[] = {"", "\x08", "\x07N3WQ8Z", "\x08N3W/Q8Z", "\x08" + std::string(kMostPath + 1, 'A')};
    for (const std::string& m : refused) {
        // The preset value shows that a refused message leaves the output argument untouched.
        std::string read = "unchanged";
        EXPECT_FALSE(ReadMoved(m, read)) << testing::PrintToString(m);
        EXPECT_EQ(read, "unchanged");
    }
}

TEST(WebProtocolPage, WellFormedMessagesDecodeToWhatTheySay) {
    std::array<std::uint8_t, kTokenBytes> token{};
    // Values 200 to 215 all have the high bit set, so the token must survive as raw bytes.
    for (std::size_t i = 0; i < token.size(); ++i) token[i] = static_cast<std::uint8_t>(200 + i);
    // std::get throws if the message decoded to another kind, which fails the test.
    const auto join = std::get<Join>(DecodePageMessage(EncodeJoin("watch-K7QX2M", &token)));
    EXPECT_EQ(join.path, "watch-K7QX2M");
    EXPECT_TRUE(join.hasToken);
    EXPECT_EQ(join.token, token);
    const auto lobby = std::get<Join>(DecodePageMessage(EncodeJoin("", nullptr)));
    EXPECT_EQ(lobby.path, "");
    EXPECT_FALSE(lobby.hasToken);

    // The codes above 0x7f must arrive as 130 and 255, not as negative numbers.
    EXPECT_EQ(std::get<Keys>(DecodePageMessage(EncodeKeys("Y\r\x82\xff"))).keys, (std::vector<int>{'Y', 13, 0x82, 0xff}));
    EXPECT_EQ(std::get<Paste>(DecodePageMessage(EncodePaste("ZEN/B/100\r"))).codes.size(), 10u);
    EXPECT_EQ(std::get<Chat>(DecodePageMessage(EncodeChat("HELLO"))).codes, "HELLO");
}

TEST(WebProtocolPage, AnythingElseIsRefused) {
    const std::array<std::uint8_t, kTokenBytes> token{};
    std::string wrongVersion = EncodeJoin("K7QX2M", nullptr);
    wrongVersion[1] = static_cast<char>(kProtocolVersion + 1);
    std::string shortToken = EncodeJoin("K7QX2M", &token);
    // Byte 2 states the token's length; here it says 15 although 16 bytes follow.
    shortToken[2] = 15;
    // Many cases rely on the page's encoders writing out input that breaks the limits. If an
    // encoder returned an empty string instead, its cases would merely repeat the first one.
    const std::string cases[] = {
        "",
        std::string(1, '\0'),
        "\x09" "abc",                                   // no such kind
        wrongVersion,
        shortToken,
        EncodeJoin("", &token).substr(0, 10),           // token cut short
        EncodeJoin("K7Q/../x", nullptr),                // not a code's characters
        EncodeJoin("K7Q%2F", nullptr),
        EncodeJoin(std::string(kMostPath + 1, 'A'), nullptr),
        std::string("\x01", 1),
        EncodeKeys(""),
        EncodeKeys(std::string(kMostKeys + 1, 'A')),
        EncodePaste(""),
        EncodePaste(std::string(kMostPasted + 1, 'A')),
        EncodeChat(""),
        EncodeChat(std::string(kMostChat + 1, 'A')),
        EncodeKeys(std::string(kMaxPageMessage, 'A')),  // one byte over the message's bound
    };
    for (const std::string& m : cases) {
        const PageMessage decoded = DecodePageMessage(m);
        ASSERT_TRUE(std::holds_alternative<Malformed>(decoded)) << testing::PrintToString(m);
        EXPECT_NE(std::string(std::get<Malformed>(decoded).why), "");
    }
    // Exactly the limit is accepted, which together with the refused kMostKeys + 1 above pins the
    // boundary.
    EXPECT_TRUE(std::holds_alternative<Keys>(DecodePageMessage(EncodeKeys(std::string(kMostKeys, 'A')))));
}

}  // namespace
}  // namespace quandril::server::web
