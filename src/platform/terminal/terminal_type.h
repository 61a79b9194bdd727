#pragma once
// Whether the terminal named by TERM can show the game: it must move the
// cursor. Read from the terminfo database; a type without an entry is given
// the benefit of the doubt, since the game only sends common ANSI sequences.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quandril {

// What a compiled terminfo entry says about cursor addressing ("cup"):
// nullopt when the bytes are no entry this reader knows.
std::optional<bool> TerminfoHasCursorAddressing(std::string_view entry);

// The compiled entry of a terminal type, or nullopt when there is none.
using TerminfoLookup = std::function<std::optional<std::string>(const std::string& type)>;

// The entry from the places ncurses looks: $TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS, then /etc/terminfo, /lib/terminfo, /usr/share/terminfo.
std::optional<std::string> ReadTerminfoEntry(const std::string& type);

// Empty when the game can run under this TERM (null when unset); otherwise
// the one line that says why not.
std::string TerminalRefusal(const char* term, const TerminfoLookup& lookup = ReadTerminfoEntry);

}  // namespace quandril
