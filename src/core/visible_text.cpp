/*
 * Turns text into a form in which control bytes and malformed UTF-8 appear as escapes. VisibleText
 * walks the bytes, copies printable ASCII, lets PrintableUtf8Length judge bytes from 0x80 up, and
 * hands whatever is refused to Escaped. VisibleLines applies this between newlines, and
 * WriteVisible sends the result to a standard stream.
 */
#include "core/visible_text.h"

#include <cstdio>

namespace quandril {

namespace {

void Escaped(std::string& out, unsigned char b) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (b == 0x1B) {
        out += "\\e";
        return;
    }
    out += "\\x";
    // High half first: byte 0x9B becomes \x9b.
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
}

// The length of the well-formed UTF-8 character at text[i] that is not a
// control, or 0.
std::size_t PrintableUtf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t value = 0;
    // C0 and C1 could only begin overlong two-byte forms, so they are left out here and the
    // overlong test below needs no case for length 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    // Checked before the loop reads ahead; a character cut off by the end of the text counts as
    // malformed.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0u) != 0x80u) return 0;
        value = (value << 6) | (b & 0x3Fu);
    }
    // A value that fits a shorter form is refused: E0 9F BF decodes to 0x7FF, below 0x800.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    const bool c1 = value <= 0x9F;  // U+0080-U+009F: CSI, OSC and the rest in UTF-8
    if (overlong || surrogate || c1 || value > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string VisibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
            ++i;
        } else if (const std::size_t n = b >= 0x80 ? PrintableUtf8Length(text, i) : 0; n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Only one byte is used up, so the next is judged afresh: E2 followed by 41 gives \xe2
            // and then a plain A.
            Escaped(out, b);
            ++i;
        }
    }
    return out;
}

std::string VisibleLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (;;) {
        const std::size_t end = text.find('\n');
        // Without a newline, end is npos and substr takes the whole rest. A text ending in a
        // newline leaves an empty last piece, which adds nothing.
        out += VisibleText(text.substr(0, end));
        if (end == std::string_view::npos) return out;
        out += '\n';
        text.remove_prefix(end + 1);
    }
}

void WriteVisible(Stream to, std::string_view text) {
    // Through stdio: iostreams would cost every start their set-up, locale
    // and all, before the first line is written.
    std::FILE* stream = to == Stream::Output ? stdout : stderr;
    const std::string visible = VisibleLines(text);
    std::fwrite(visible.data(), 1, visible.size(), stream);
    std::fflush(stream);
}

}  // namespace quandril
