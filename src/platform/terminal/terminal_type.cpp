/*
 * Decides from TERM whether to refuse to start, by looking for a cursor-move string in the type's
 * compiled terminfo entry. TerminalRefusal drives it: the lookup, ReadTerminfoEntry by default,
 * fetches the raw bytes, and TerminfoHasCursorAddressing walks their header and tables. Doubt runs
 * one way: a missing or unparsable entry lets the game start, and only a definite no yields a
 * message.
 */
#include "platform/terminal/terminal_type.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/posix/posix_files.h"

namespace quandril {

namespace {

constexpr int kCursorAddress = 10;  // "cup": its place among the string capabilities
constexpr int kLegacyMagic = 0432;  // 16-bit numbers
constexpr int kWideMagic = 01036;   // 32-bit numbers (ncurses 6.1 on)

// Little-endian and signed, so bytes FE FF give -2. The caller must have checked that at + 1 is
// inside b.
int Short(std::string_view b, std::size_t at) {
    const auto lo = static_cast<unsigned char>(b[at]);
    const auto hi = static_cast<unsigned char>(b[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// Shown in a message: printable ASCII only, and not too long.
std::string Printable(std::string_view s) {
    std::string out;
    // Bytes from 0x80 up fail this test whether char is signed or not, so control and non-ASCII
    // bytes become question marks.
    for (char c : s.substr(0, 40)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (s.size() > 40) out += "...";
    return out;
}

}  // namespace

std::optional<bool> TerminfoHasCursorAddressing(std::string_view entry) {
    constexpr std::size_t kHeader = 12;
    if (entry.size() < kHeader) return std::nullopt;
    const int magic = Short(entry, 0);
    if (magic != kLegacyMagic && magic != kWideMagic) return std::nullopt;
    const int namesSize = Short(entry, 2);
    const int bools = Short(entry, 4);
    const int numbers = Short(entry, 6);
    const int strings = Short(entry, 8);
    if (namesSize < 0 || bools < 0 || numbers < 0 || strings < 0) return std::nullopt;
    // With 21 name bytes, 4 flags and 10 legacy numbers: 12 + 21 + 4 = 37, padded to 38, plus 20
    // puts the string offsets at 58 and cup's at 78.
    std::size_t at = kHeader + static_cast<std::size_t>(namesSize) + static_cast<std::size_t>(bools);
    at += at % 2;  // numbers start on an even byte
    at += static_cast<std::size_t>(numbers) * (magic == kWideMagic ? 4 : 2);
    // Also keeps the last read below in bounds, once strings is known to exceed kCursorAddress.
    if (at + static_cast<std::size_t>(strings) * 2 > entry.size()) return std::nullopt;
    // A table may stop early; an entry too short to reach cup is valid and simply lacks it.
    if (strings <= kCursorAddress) return false;
    // -1: absent, -2: cancelled; either way no cursor addressing.
    return Short(entry, at + kCursorAddress * 2) >= 0;
}

std::optional<std::string> ReadTerminfoEntry(const std::string& type) {
    // A type with a slash would name a path outside the database.
    if (type.empty() || type.find('/') != std::string::npos || type[0] == '.') return std::nullopt;
    // In order of precedence: the first file that can be read wins.
    std::vector<std::string> dirs;
    if (const char* t = std::getenv("TERMINFO"); t && *t) dirs.push_back(t);
    if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(std::string(home) + "/.terminfo");
    const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
        std::string_view rest(list);
        for (;;) {
            const auto colon = rest.find(':');
            // Without a colon this takes all the rest. A trailing colon leaves one more, empty
            // item.
            const std::string_view dir = rest.substr(0, colon);
            if (dir.empty()) {
                dirs.insert(dirs.end(), system.begin(), system.end());  // an empty item: the usual places
            } else {
                dirs.emplace_back(dir);
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    } else {
        dirs.insert(dirs.end(), system.begin(), system.end());
    }
    static const char kHex[] = "0123456789abcdef";
    // Unsigned, so that both hex digits index within kHex: x is 0x78, giving 78/xterm.
    const auto first = static_cast<unsigned char>(type[0]);
    const std::string byLetter = std::string(1, type[0]) + "/" + type;
    const std::string byHex = std::string{kHex[first >> 4], kHex[first & 15]} + "/" + type;  // macOS style
    for (const std::string& dir : dirs) {
        for (const std::string& name : {byLetter, byHex}) {
            if (auto bytes = ReadWholeFile(dir + "/" + name)) return bytes;
        }
    }
    return std::nullopt;
}

std::string TerminalRefusal(const char* term, const TerminfoLookup& lookup) {
    if (term == nullptr || *term == '\0') {
        return "TERM is not set: the game needs a terminal that can move the cursor";
    }
    const std::string type(term);
    const std::string refusal =
        "this terminal (TERM=" + Printable(type) + ") cannot move the cursor, which the game needs";
    // Refused by name, before the lookup, so it holds even without an entry.
    if (type == "dumb") return refusal;
    const auto entry = lookup(type);
    if (!entry) return {};
    const auto cup = TerminfoHasCursorAddressing(*entry);
    return cup.value_or(true) ? std::string() : refusal;
}

}  // namespace quandril
