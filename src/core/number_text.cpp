#include "core/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quandril {

namespace {
// Drops trailing zeros of a digit string's fraction part (and a bare point).
void TrimFraction(std::string& digits) {
    if (digits.find('.') == std::string::npos) return;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
}
}  // namespace

namespace {

// The whole number a float holds exactly, read from its bits: the integer
// unit needs no round trip through a conversion, which the screens, printing
// thousands of numbers a quarter, would wait on. False for a fraction, a
// magnitude of 2^24 or more, infinities and NaN.
bool WholeMagnitude(float x, std::uint32_t& whole) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= 0x7fffffffu;
    constexpr int kFractionBits = 23;
    const int exponent = static_cast<int>(bits >> kFractionBits) - 127;
    if (bits == 0) {
        whole = 0;
        return true;
    }
    if (exponent < 0 || exponent > kFractionBits) return false;
    const std::uint32_t significand = (bits & ((1u << kFractionBits) - 1)) | (1u << kFractionBits);
    const int fractionBits = kFractionBits - exponent;
    if (significand & ((1u << fractionBits) - 1)) return false;
    whole = significand >> fractionBits;
    return true;
}

// Two digits at a time: half the divisions.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

std::size_t WholeNumberText(float x, char* out) {
    std::uint32_t v = 0;
    if (!WholeMagnitude(x, v) || v >= 10000000u) return 0;
    const std::size_t n = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : v < 100000 ? 5 : v < 1000000 ? 6 : 7;
    // Zero has no sign position of its own: minus zero shows as " 0".
    out[0] = x < 0.0f ? '-' : ' ';
    char* p = out + n;
    for (; v >= 10; v /= 100, p -= 2) {
        const std::uint32_t pair = (v % 100) * 2;
        p[-1] = kDigitPairs[pair];
        p[0] = kDigitPairs[pair + 1];
    }
    if (p > out) *p = static_cast<char>('0' + v);
    return n + 1;
}

std::string NumberText(float x) {
    if (std::isnan(x)) return " NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : " Inf";
    const float magnitude = std::fabs(x);

    char whole[kWholeNumberTextMax];
    if (const std::size_t n = WholeNumberText(x, whole)) return std::string(whole, n);

    const std::string sign = x < 0 ? "-" : " ";
    // Seven significant digits: d.dddddd and a decimal exponent.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6E", static_cast<double>(magnitude));
    std::string mantissa(buf, 8);  // d.dddddd
    const int exponent = std::atoi(buf + 9);
    std::string digits = mantissa.substr(0, 1) + mantissa.substr(2);  // 7 digits
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int significant = static_cast<int>(digits.size());

    // Fixed form while the whole part fits in 7 digits and the fraction needs
    // no more than 7 places; exponent form otherwise.
    const int places = significant - 1 - exponent;
    if (exponent <= 6 && places <= 7) {
        std::string out;
        if (exponent >= 0) {
            const int wholeDigits = exponent + 1;
            if (significant <= wholeDigits) {
                out = digits + std::string(static_cast<std::size_t>(wholeDigits - significant), '0');
            } else {
                out = digits.substr(0, static_cast<std::size_t>(wholeDigits)) + "." +
                      digits.substr(static_cast<std::size_t>(wholeDigits));
            }
        } else {
            out.assign(".").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
        }
        return sign + out;
    }
    std::string m = mantissa;
    TrimFraction(m);
    char expbuf[16];
    std::snprintf(expbuf, sizeof expbuf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + m + expbuf;
}

float ReadLeadingNumber(const std::string& text, std::size_t start, bool* ok, std::size_t* end) {
    // Gather the characters that form the number, skipping blanks, then let
    // the library convert the clean text.
    std::string clean;
    std::size_t i = start;
    std::size_t stop = start;
    bool anyDigit = false;
    bool point = false;
    bool inExponent = false;
    auto skipBlanks = [&] {
        while (i < text.size() && text[i] == ' ') ++i;
    };
    skipBlanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        clean += text[i++];
        stop = i;
    }
    for (;;) {
        skipBlanks();
        if (i >= text.size()) break;
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            clean += c;
            if (!inExponent) anyDigit = true;
            stop = ++i;
        } else if (c == '.' && !point && !inExponent) {
            clean += c;
            point = true;
            stop = ++i;
        } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && anyDigit && !inExponent) {
            // An exponent only counts once digits follow it.
            std::size_t j = i + 1;
            while (j < text.size() && text[j] == ' ') ++j;
            std::string sign;
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) sign = text[j++];
            while (j < text.size() && text[j] == ' ') ++j;
            if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
                clean += 'E';
                clean += sign;
                inExponent = true;
                i = j;
            } else {
                break;
            }
        } else {
            break;
        }
    }
    if (ok) *ok = anyDigit;
    if (end) *end = anyDigit ? stop : start;
    if (!anyDigit) return 0.0f;
    return std::strtof(clean.c_str(), nullptr);
}

}  // namespace quandril
