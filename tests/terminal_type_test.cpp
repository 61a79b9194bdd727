/*
 * Checks how a terminal is judged able or unable to move its cursor. Entry builds terminfo images
 * in memory, so the parser and the refusal text are tested without the machine's own database. The
 * parser gives three answers: true, false, or nullopt when the bytes can't be read. Only the last
 * test reads real entries, and it skips itself where they are missing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "platform/terminal/terminal_type.h"

namespace quandril {
namespace {

// A compiled terminfo entry: names, booleans, numbers and string offsets;
// cup (string 10) is given or left out. wide: 32-bit numbers.
std::string Entry(int strings, int cupOffset, bool wide = false, int namesSize = 6) {
    std::string b;
    auto put16 = [&](int v) {
        // Negative offsets wrap to 16 bits, so -1 is stored as FF FF and -2 as FE FF, low byte
        // first.
        const auto u = static_cast<std::uint16_t>(v);
        b += static_cast<char>(u & 0xFF);
        b += static_cast<char>(u >> 8);
    };
    const int bools = 3, numbers = 2;
    put16(wide ? 01036 : 0432);
    put16(namesSize);
    put16(bools);
    put16(numbers);
    put16(strings);
    put16(8);  // string table size
    b += std::string(static_cast<std::size_t>(namesSize - 1), 'x') + '\0';
    b += std::string(bools, '\1');
    // Numbers must start at an even offset. With 6 name bytes, 12 + 6 + 3 = 21 needs the pad; with
    // 7 the sum is 22 and none is added.
    if (b.size() % 2) b += '\0';
    for (int i = 0; i < numbers; ++i) {
        put16(80);
        if (wide) put16(0);
    }
    for (int i = 0; i < strings; ++i) put16(i == 10 ? cupOffset : -1);
    // The explicit length 5 keeps the terminating NUL, which makes the table the 8 bytes declared
    // in the header.
    b += std::string("\x1b[%p\0", 5) + "abc";
    return b;
}

TEST(TerminalType, ReadsCursorAddressingFromCompiledEntries) {
    EXPECT_EQ(TerminfoHasCursorAddressing(Entry(20, 0)), true);
    EXPECT_EQ(TerminfoHasCursorAddressing(Entry(20, 0, true)), true);
    EXPECT_EQ(TerminfoHasCursorAddressing(Entry(20, 0, false, 7)), true);  // odd size: a pad byte
    EXPECT_EQ(TerminfoHasCursorAddressing(Entry(20, -1)), false);         // absent
    EXPECT_EQ(TerminfoHasCursorAddressing(Entry(20, -2)), false);         // cancelled
    EXPECT_EQ(TerminfoHasCursorAddressing(Entry(10, 0)), false);          // too few strings to have it
    EXPECT_EQ(TerminfoHasCursorAddressing(""), std::nullopt);
    EXPECT_EQ(TerminfoHasCursorAddressing("not a terminfo entry"), std::nullopt);
    const std::string whole = Entry(20, 0);
    // The offsets start at byte 26, so the slot of string 10 is at 46, beyond the cut at 40.
    EXPECT_EQ(TerminfoHasCursorAddressing(whole.substr(0, 40)), std::nullopt);  // cut short
}

TEST(TerminalType, RefusesTerminalsThatCannotMoveTheCursor) {
    const std::map<std::string, std::string> db = {{"xterm", Entry(40, 0)},
                                                   {"glass", Entry(40, -1)},
                                                   {"junk", "???"}};
    const TerminfoLookup lookup = [&](const std::string& type) -> std::optional<std::string> {
        const auto it = db.find(type);
        if (it == db.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(TerminalRefusal("xterm", lookup), "");
    EXPECT_EQ(TerminalRefusal("unknown-type", lookup), "");  // no entry: the benefit of the doubt
    // An unreadable entry is treated like a missing one: no refusal.
    EXPECT_EQ(TerminalRefusal("junk", lookup), "");
    EXPECT_EQ(TerminalRefusal("glass", lookup), "this terminal (TERM=glass) cannot move the cursor, which the game needs");
    // The map has no "dumb", yet it is refused, unlike other unknown types.
    EXPECT_EQ(TerminalRefusal("dumb", lookup), "this terminal (TERM=dumb) cannot move the cursor, which the game needs");
    EXPECT_NE(TerminalRefusal(nullptr, lookup).find("TERM is not set"), std::string::npos);
    EXPECT_NE(TerminalRefusal("", lookup).find("TERM is not set"), std::string::npos);
    const std::string noDatabase = TerminalRefusal("dumb", [](const std::string&) { return std::nullopt; });
    EXPECT_FALSE(noDatabase.empty()) << "dumb is refused without a database too";
}

TEST(TerminalType, TheSystemDatabaseKnowsDumbAndXterm) {
    const auto dumb = ReadTerminfoEntry("dumb");
    const auto xterm = ReadTerminfoEntry("xterm");
    if (!dumb || !xterm) GTEST_SKIP() << "no terminfo database here";
    EXPECT_EQ(TerminfoHasCursorAddressing(*dumb), false);
    EXPECT_EQ(TerminfoHasCursorAddressing(*xterm), true);
    EXPECT_EQ(ReadTerminfoEntry("../../etc/passwd"), std::nullopt);
}

}  // namespace
}  // namespace quandril
