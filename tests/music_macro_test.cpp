/*
 * Parses music texts into notes and compares pitch, length and sounding time with values worked
 * out by hand. The table tests go through ExpectCases, which parses each text by itself from the
 * default settings and passes the notes to ExpectNotes; the two tunes of the game go to
 * ExpectNotes directly and have their total time checked too. The tuning is tested apart from any
 * text.
 */
#include "core/music_macro.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sounds.h"

namespace quandril {
namespace {

// A note as the tests expect it. sounding < 0 means the default
// articulation: seven eighths of a note, nothing of a rest.
struct Want {
    // Zero stands for a rest.
    float hertz;
    float seconds;
    float sounding = -1.0f;
};

void ExpectNotes(const std::vector<Note>& got, const std::vector<Want>& want) {
    // A wrong count leaves only this helper, which keeps the loop from reading past the shorter
    // list; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i + 1));
        // A quarter note at tempo 120 lasts 0.5 s and so sounds for 0.5 * 0.875 = 0.4375 s.
        const float sounding =
            want[i].sounding >= 0.0f ? want[i].sounding : (want[i].hertz > 0.0f ? want[i].seconds * 0.875f : 0.0f);
        // Half of the last digit to which the pitches are written.
        EXPECT_NEAR(got[i].hertz, want[i].hertz, 0.05f);
        EXPECT_NEAR(got[i].seconds, want[i].seconds, 1e-5f);
        EXPECT_NEAR(got[i].soundingSeconds, sounding, 1e-5f);
    }
}

// Pitches of the tunes, to 0.1 Hz.
constexpr float G1 = 98.0f, B1 = 123.5f, C2 = 130.8f, D2 = 146.8f, Eb2 = 155.6f, E2 = 164.8f,
                C3 = 261.6f, E3 = 329.6f, F3 = 349.2f, G3 = 392.0f;

TEST(MusicMacro, GoodNewsTuneIsTwoPhrasesAroundASixteenthRest) {
    // A quarter note lasts 60 / 165 s, and an eighth half of that, about 0.182 s.
    const float e = 30.0f / 165.0f;  // an eighth note at tempo 165
    // The factor 1.5 is a dotted eighth, 1.75 a double-dotted one. A phrase adds up to 10.5
    // eighths, so two of them and the half-eighth rest make 21.5.
    const std::vector<Want> phrase = {{G1, 1.5f * e}, {C2, 1.5f * e},  {E3, 1.5f * e}, {G3, 1.75f * e},
                                      {E3, e},        {F3, 1.5f * e},  {G3, 1.75f * e}};
    std::vector<Want> want = phrase;
    want.push_back({0.0f, 0.5f * e});
    want.insert(want.end(), phrase.begin(), phrase.end());

    const std::vector<Note> notes = ParseMusic(kGoodNewsTune);
    ExpectNotes(notes, want);
    EXPECT_NEAR(TotalSeconds(notes), 3.909f, 0.001f);  // 21.5 eighths
}

TEST(MusicMacro, BadNewsTuneWithItsFlatAndTwoRests) {
    const float e = 30.0f / 150.0f;
    const float d = 1.5f * e;
    // Eight dotted eighths and twelve plain ones, rests included: 8 * 1.5 + 12 = 24 eighths of 0.2
    // s.
    const std::vector<Want> want = {
        {C2, d},  {C2, d}, {C2, e},  {C2, d},   {Eb2, d}, {D2, e}, {D2, d}, {C2, e}, {C2, d}, {B1, e},
        {C2, d},  {0, e},  {C2, e},  {D2, e},   {E2, e},  {D2, d}, {E2, e}, {C2, e}, {0, e},  {C3, e},
    };
    const std::vector<Note> notes = ParseMusic(kBadNewsTune);
    ExpectNotes(notes, want);
    EXPECT_NEAR(TotalSeconds(notes), 4.8f, 0.001f);  // 24 eighths
}

TEST(MusicMacro, EqualTemperamentFromA440) {
    struct Case {
        int octave, semitone;
        float hertz;
    };
    // Octaves count from 0, and A is semitone 9. Semitones outside 0 to 11 run into the next
    // octave: 3/-1 is the B below, and 2/12 equals 3/0.
    const Case cases[] = {
        {3, 9, 440.0f},  {3, 0, 261.63f}, {4, 9, 880.0f},   {0, 9, 55.0f},
        {0, 0, 32.70f},  {6, 11, 3951.07f}, {3, -1, 246.94f}, {2, 12, 261.63f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(NoteHertz(c.octave, c.semitone), c.hertz, 0.01f) << c.octave << "/" << c.semitone;
    }
}

struct TextCase {
    const char* text;
    std::vector<Want> want;
};

void ExpectCases(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        ExpectNotes(ParseMusic(c.text), c.want);
    }
}

TEST(MusicMacro, SettingsChangeInTheMiddleOfAText) {
    // A whole note at tempo 120 lasts 2 s, so a16. is 2 / 16 * 1.5 = 0.1875 s. Numbered notes
    // count from 1 at the lowest C: n46 is 3 * 12 + 9 + 1, the A of 440 Hz. At either end of the
    // range > and < change nothing.
    ExpectCases({
        // Defaults: tempo 120, quarter notes, octave 4.
        {"c", {{523.25f, 0.5f}}},
        {"o3 a l8 a o2 a l2 a", {{440, 0.5f}, {440, 0.25f}, {220, 0.25f}, {220, 1.0f}}},
        {"o3 t60 a t240 a", {{440, 1.0f}, {440, 0.25f}}},
        // A note's own length does not change the default.
        {"o3 a8 a a16. a", {{440, 0.25f}, {440, 0.5f}, {440, 0.1875f}, {440, 0.5f}}},
        {"o3 a > a < < a", {{440, 0.5f}, {880, 0.5f}, {220, 0.5f}}},
        {"o6 > b o0 < c", {{3951.07f, 0.5f}, {32.70f, 0.5f}}},
        {"o3 a- a# a+ c-", {{415.30f, 0.5f}, {466.16f, 0.5f}, {466.16f, 0.5f}, {246.94f, 0.5f}}},
        {"o3 ml a ms a mn a", {{440, 0.5f, 0.5f}, {440, 0.5f, 0.375f}, {440, 0.5f, 0.4375f}}},
        {"p4 p4. p2..", {{0, 0.5f}, {0, 0.75f}, {0, 1.75f}}},
        {"n46 n0 n1", {{440, 0.5f}, {0, 0.5f}, {32.70f, 0.5f}}},
        // Either case; blanks anywhere.
        {"O3 A T60 L2 A", {{440, 0.5f}, {440, 2.0f}}},
        {"o 3 a 8 . .", {{440, 0.4375f}}},
    });
}

TEST(MusicMacro, UnknownElementsAreSkipped) {
    const Want a{440, 0.5f};
    // Skipping an element must not disturb its neighbours, so most texts end in a plain a that has
    // to keep its pitch and length. A second flat after a- is dropped, and a p without a usable
    // length adds no rest.
    ExpectCases({
        {"", {}},
        {"mf mb", {}},
        {"o3 x a z9 ! a", {a, a}},
        // Values out of range leave the setting as it was.
        {"o3 l0 a l65 a t31 a t256 a o7 a o a", {a, a, a, a, a, a}},
        {"o3 p a p0 a p65 a", {a, a, a}},
        {"t99999999999999999999 o3 a", {a}},
        {"n85 n-1 o3 a", {a}},
        {"m o3 a", {a}},
        {"o3 ..a-- #", {{415.30f, 0.5f}}},
    });
}

}  // namespace
}  // namespace quandril
