#pragma once
// Code page 437: the glyph of every code, as Unicode and as a plain ASCII
// look-alike for terminals that cannot show UTF-8.
#include <cstdint>
#include <string_view>

namespace quandril {

// The Unicode character a code shows. Code 0 shows as a blank; the codes
// below 32 and 127 are graphic symbols, never control characters.
char32_t Cp437ToUnicode(std::uint8_t code);

// The same glyph encoded as UTF-8 (1 to 3 bytes, all printable).
std::string_view Cp437Utf8(std::uint8_t code);

// A printable ASCII character (32-126) that looks most like the glyph.
char Cp437Ascii(std::uint8_t code);

// The code whose glyph is this character, or -1 when code page 437 has none.
// Blank maps to 32 (not 0) and the ASCII range to itself.
int Cp437FromUnicode(char32_t ch);

}  // namespace quandril
