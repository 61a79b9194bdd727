/*
 * Checks how floats are written as text and how a number is read from the front of a text.
 * NumberText is compared with fixed strings; WholeNumberText, which handles only whole numbers
 * below ten million, is compared with digits made by std::to_string and must return length 0 for
 * the rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/number_text.h"

namespace quandril {
namespace {

struct NumberCase {
    float value;
    const char* text;
};

TEST(NumberText, SignPositionDigitsAndExponentForm) {
    // A blank takes the place of the minus sign, and no zero stands before the point. Seven digits
    // decide the form: .0000001 still fits, while 1/300 would need more places and becomes
    // 3.333333E-03.
    const NumberCase cases[] = {
        {0.0f, " 0"},          {5.0f, " 5"},           {-5.0f, "-5"},
        {0.5f, " .5"},         {-0.25f, "-.25"},       {1000.0f, " 1000"},
        {9999999.0f, " 9999999"}, {12500000.0f, " 1.25E+07"}, {1.0f / 3.0f, " .3333333"},
        {-2.0f / 3.0f, "-.6666667"}, {107.5f, " 107.5"}, {0.001f, " .001"},
        {1.0f / 300.0f, " 3.333333E-03"}, {-0.0000001f, "-.0000001"}, {0.00000001f, " 1E-08"}, {10000000.0f, " 1E+07"},
        {-123456.7f, "-123456.7"}, {985.2217f, " 985.2217"}, {-0.0f, " 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

// The fast path reads a float's bits: whole numbers below 10^7 (either sign,
// zero too) must come out as their decimal digits, and everything else must
// be left to the general form.
TEST(WholeNumberText, WritesWholeNumbersBelowTenMillionAndDeclinesTheRest) {
    // From 8388608, which is 2^23, a float has no fraction bits left; just below it halves still
    // exist. The bit test must be right on both sides.
    std::vector<float> whole{0.0f, -0.0f, 9999999.0f, -9999999.0f, 8388607.0f, 8388608.0f, 8388609.0f, 4194304.0f};
    for (int v = -3000; v <= 3000; ++v) whole.push_back(static_cast<float>(v));
    // Neighbours of powers of ten change the number of digits; those of powers of two, in the next
    // loop, change the exponent.
    for (float p = 1.0f; p < 1e7f; p *= 10.0f) whole.insert(whole.end(), {p, p - 1.0f, p + 1.0f, -p});
    for (float p = 1.0f; p < 1e7f; p *= 2.0f) whole.insert(whole.end(), {p, p - 1.0f, p + 1.0f});
    for (const float x : whole) {
        char out[kWholeNumberTextMax];
        const std::size_t n = WholeNumberText(x, out);
        // -0.0f is not below zero, so it is expected with a blank, as " 0".
        std::string expected = x < 0.0f ? "-" : " ";
        expected += std::to_string(static_cast<long>(std::fabs(x)));
        EXPECT_EQ(std::string(out, n), expected) << x;
    }
    // 16777216 and 3e9 are whole but too large, and 1e7 is the first value past the limit.
    const float others[] = {0.5f, -0.5f, 1.5f, 1e-3f, 4194303.5f, 1e7f, -1e7f, 16777216.0f, 3e9f,
                            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (const float x : others) {
        char out[kWholeNumberTextMax];
        EXPECT_EQ(WholeNumberText(x, out), 0u) << x;
    }
}

TEST(ReadLeadingNumber, StopsAtTheFirstCharacterThatCannotContinue) {
    struct Case {
        const char* text;
        float value;
        bool ok;
    };
    // Blanks between digits are passed over, so " 1 2 3" reads as 123. An e without digits after
    // it is left out, so "1e" is 1.
    const Case cases[] = {
        {"100", 100, true},   {"2.7", 2.7f, true}, {"-5", -5, true},   {"x", 0, false},
        {" 1 2 3", 123, true}, {"12ab", 12, true}, {"1e3", 1000, true}, {"1e", 1, true},
        {"-2.5", -2.5f, true}, {"", 0, false},      {".5", 0.5f, true}, {"+7/", 7, true},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_FLOAT_EQ(ReadLeadingNumber(c.text, 0, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

}  // namespace
}  // namespace quandril
