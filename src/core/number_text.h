#pragma once
#include <cstddef>
#include <string>

namespace quandril {

// The one text form of numbers, on screen and in the saved-game file: a sign
// position (blank or minus), at most 7 significant digits, no trailing zeros,
// no zero before the point of a fraction, exponent form past 7 digits
// (" 1.25E+07"). No trailing blank: printing a number adds that.
std::string NumberText(float x);

// The same text for the most common numbers, whole ones below 10000000 in
// magnitude (zero too, either sign), written into out without building a
// string. Returns its length, or 0 (out untouched) for any other number.
constexpr std::size_t kWholeNumberTextMax = 8;  // the sign position and seven digits
std::size_t WholeNumberText(float x, char* out);

// The decimal number at the start of a text, the way typed quantities and
// saved numbers are read: optional sign, digits, point, exponent; blanks are
// ignored; reading stops at the first character that cannot continue the
// number. No number at all gives 0. ok (if given) tells whether any digit was
// read; end (if given) is where reading stopped.
float ReadLeadingNumber(const std::string& text, std::size_t start = 0, bool* ok = nullptr,
                        std::size_t* end = nullptr);

}  // namespace quandril
