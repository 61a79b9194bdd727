#pragma once
// Text from outside the program (file contents, paths, options) made safe to
// put into a message for a terminal or the screen. The one rule of every
// message: printable ASCII and well-formed UTF-8 characters stay as they
// are; ESC shows as \e; every other control byte (C0, DEL, a C1 control
// written raw or in UTF-8) and every byte that is not part of a well-formed
// UTF-8 character shows as \xNN. A backslash stays a backslash, so the rule
// may be applied twice without changing the text again.
#include <string>
#include <string_view>

namespace quandril {

std::string VisibleText(std::string_view text);

// The same rule for a text of whole lines: each line made visible, its line
// end kept.
std::string VisibleLines(std::string_view text);

enum class Stream { Output, Error };

// The one way a text leaves the program on standard output or error: every
// line made visible first, whatever the text holds and whoever wrote it.
// Only the terminal's own bytes (the screen, the bell) go out elsewhere.
void WriteVisible(Stream to, std::string_view text);

// A text in double quotes, for messages (already made visible by the caller).
inline std::string Quoted(std::string_view text) {
    std::string out(1, '"');
    out += text;
    out += '"';
    return out;
}

}  // namespace quandril
