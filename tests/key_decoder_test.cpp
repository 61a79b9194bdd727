/*
 * Feeds terminal bytes to the key decoder and checks the key codes that come out. Bytes go in by
 * feed and keys are taken by next until it returns kNoKey, which can also mean that an unfinished
 * sequence is being held. Expire settles such a held sequence, while reset throws away what is
 * pending. A table covers plain input in one pass through Decode; the tests after it call the
 * decoder step by step, to see its state between calls and how a paste outlives a reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace quandril {
namespace {

// Short name for the table below, where one such code stands for a whole sequence or character
// that has no code of its own.
constexpr int N = kNonCharKey;

std::vector<int> Drain(KeyDecoder& d) {
    std::vector<int> keys;
    for (int k = d.next(); k != kNoKey; k = d.next()) keys.push_back(k);
    return keys;
}

// Each chunk is one read() of the terminal; after the last the follow-up
// time runs out.
std::vector<int> Decode(const std::vector<std::string>& chunks) {
    // One decoder serves all the chunks, so a sequence begun in one read can be finished by the
    // next.
    KeyDecoder d;
    std::vector<int> keys;
    for (const std::string& c : chunks) {
        d.feed(c);
        for (int k : Drain(d)) keys.push_back(k);
    }
    // Expiring only after the last chunk is what lets the halves join: ESC in one read and [A in
    // the next give one key, not three.
    d.expire();
    for (int k : Drain(d)) keys.push_back(k);
    return keys;
}

TEST(KeyDecoder, TableOfInputs) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<int> keys;
    };
    // Some rows rest on fine points. Only the exact numbers 200 and 201 mark a paste, so 2000, 20
    // and 202 are ordinary sequences. A byte that cuts a sequence short is still decoded itself:
    // ESC O CR gives N, then 13. The two symbols have the cp437 codes 13 and 8, which would act as
    // Enter and Backspace, so they give N. Literals such as "\x80" "a" are split because a hex
    // escape would take the a as another digit.
    const std::vector<Case> cases = {
        {"letters and digits", {"aZ9 ~"}, {'a', 'Z', '9', ' ', '~'}},
        {"control bytes keep their code", {"\x01\x1f\t"}, {1, 31, 9}},
        {"backspace as DEL or BS", {"\x7f\x08"}, {8, 8}},
        {"enter as CR or LF", {"\r", "\n"}, {13}},
        {"lone LF", {"\n"}, {13}},
        {"CR LF is one enter", {"ab\r\ncd\r\n"}, {'a', 'b', 13, 'c', 'd', 13}},
        {"two CRs are two enters", {"\r\r"}, {13, 13}},
        {"LF CR is two", {"\n\r"}, {13, 13}},
        {"cursor keys", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {N, N, N, N}},
        {"application cursor keys", {"\x1bOA\x1bOD"}, {N, N}},
        {"F1-F4 as SS3", {"\x1bOP\x1bOS"}, {N, N}},
        {"F5 and F12", {"\x1b[15~\x1b[24~"}, {N, N}},
        {"modified keys", {"\x1b[1;5C\x1b[3;2~"}, {N, N}},
        {"home end delete", {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[3~"}, {N, N, N, N, N}},
        {"Linux console F1", {"\x1b[[A"}, {N}},
        {"modified application key", {"\x1bO1;5P"}, {N}},
        {"ESC O and ESC [ [ cut short", {"\x1bO\r\x1b[[\ta"}, {N, 13, N, 9, 'a'}},
        {"bracketed paste", {"\x1b[200~A\r\nB\x1b[201~"}, {kPasteStart, 'A', 13, 'B', kPasteEnd}},
        {"paste markers split over reads", {"\x1b[20", "0~x\x1b", "[201", "~"}, {kPasteStart, 'x', kPasteEnd}},
        {"other sequences ending in ~", {"\x1b[2000~\x1b[20~\x1b[202~\x1b[200;1~"}, {N, N, N, N}},
        {"lone escape", {"\x1b"}, {N}},
        {"escape then a key later", {"\x1b", "[A"}, {N}},
        {"sequence split over reads", {"\x1b[", "2", "4~x"}, {N, 'x'}},
        {"double escape", {"\x1b\x1b[A"}, {N, N}},
        {"alt with a letter", {"\x1bx", "y"}, {N, 'y'}},
        {"escape cut short by enter", {"\x1b\r"}, {N, 13}},
        {"sequence cut short", {"\x1b[12\ra"}, {N, 13, 'a'}},
        {"unfinished sequence at the end", {"\x1b[1;"}, {N}},
        {"UTF-8 with a cp437 code", {"\xc3\xa9\xc3\x87\xe2\x95\x90"}, {130, 128, 205}},
        {"UTF-8 split over reads", {"\xe2\x96", "\x88"}, {219}},
        {"UTF-8 without a cp437 code", {"\xe2\x82\xac"}, {N}},
        {"symbols sharing a control code", {"\xe2\x99\xaa\xe2\x97\x98"}, {N, N}},
        {"emoji", {"\xf0\x9f\x98\x80"}, {N}},
        {"stray continuation byte", {"\x80" "a"}, {N, 'a'}},
        {"broken UTF-8", {"\xc3" "a"}, {N, 'a'}},
        {"overlong encoding", {"\xe0\x81\x81"}, {N}},
        {"unfinished UTF-8 at the end", {"\xe2\x95"}, {N}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.chunks), c.keys) << c.what;
}

// A lone ESC may be the start of a sequence, so next reports no key while holding is true. Had it
// not expired, the b would have joined it as an Alt key and given a single N.
TEST(KeyDecoder, HoldsAnEscapeUntilItExpires) {
    KeyDecoder d;
    d.feed("a\x1b");
    EXPECT_EQ(d.next(), 'a');
    EXPECT_EQ(d.next(), kNoKey);
    EXPECT_TRUE(d.holding());
    d.expire();
    EXPECT_FALSE(d.holding());
    EXPECT_EQ(d.next(), kNonCharKey);
    d.feed("b");
    EXPECT_EQ(d.next(), 'b') << "after expiry, a letter is a letter again";
}

TEST(KeyDecoder, AResetInsideAPasteDropsItsRestUpToItsEnd) {
    KeyDecoder d;
    d.feed("\x1b[200~ab\x1b[2");
    EXPECT_TRUE(d.pasting());
    // The decoded a and b go, but the decoder still remembers that it is inside a paste and what
    // it has read of the end marker.
    d.reset();
    EXPECT_EQ(d.next(), kNoKey);
    d.feed("01~");  // the end marker, half read before the reset
    EXPECT_FALSE(d.pasting());
    EXPECT_EQ(Drain(d), std::vector<int>{}) << "the end of a dropped paste is dropped too";
    d.feed("\x1b[200~cd");
    d.reset();
    // The text up to the end marker belongs to the dropped paste, so ef goes the way of cd and
    // only gh remains.
    d.feed("ef\x1b[201~gh");
    EXPECT_EQ(Drain(d), (std::vector<int>{'g', 'h'})) << "typing after the dropped paste";
}

TEST(KeyDecoder, APasteWithoutItsEndEndsWhenToldTo) {
    KeyDecoder d;
    d.feed("\x1b[200~ab");
    // Supplies the missing kPasteEnd, so that a reader which has seen the start also sees an end.
    d.endPaste();
    EXPECT_FALSE(d.pasting());
    EXPECT_EQ(Drain(d), (std::vector<int>{kPasteStart, 'a', 'b', kPasteEnd}));
    d.feed("\x1b[200~x");
    d.reset();
    d.endPaste();
    d.feed("y");
    EXPECT_EQ(Drain(d), std::vector<int>{'y'}) << "a dropped paste ends without a marker";
}

TEST(KeyDecoder, ResetForgetsDecodedKeysAndHalfSequences) {
    KeyDecoder d;
    d.feed("xy\x1b[");
    d.reset();
    EXPECT_FALSE(d.holding());
    EXPECT_EQ(d.next(), kNoKey);
    // With the half sequence still in place this would complete a cursor key and give N.
    d.feed("A");
    EXPECT_EQ(d.next(), 'A');
    // A CR makes the decoder skip an LF right after it; the reset has to clear that as well.
    d.feed("\r");
    d.reset();
    d.feed("\n");
    EXPECT_EQ(d.next(), 13) << "a flushed CR does not swallow the next LF";
}

}  // namespace
}  // namespace quandril
