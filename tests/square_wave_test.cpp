#include "platform/sound/square_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/sounds.h"
#include "sound_analysis.h"

namespace quandril {
namespace {

using sound_test::SignChanges;
using sound_test::Soundings;

constexpr int kRate = 44100;

TEST(SquareWave, ToneHasItsFrequencyAndLength) {
    const float hertz[] = {60.0f, 100.0f, 440.0f, 1000.0f, 3951.07f};
    for (float f : hertz) {
        SCOPED_TRACE(f);
        const std::vector<std::int16_t> s = RenderTone(f, 0.5f, kRate);
        ASSERT_EQ(s.size(), 22050u);
        // Two sign changes a cycle, give or take the one at the end.
        EXPECT_NEAR(static_cast<float>(SignChanges(s, 0, s.size())), f, 1.5f);
        for (std::int16_t v : s) ASSERT_TRUE(v == kSquareAmplitude || v == -kSquareAmplitude);
        EXPECT_GT(s.front(), 0);  // starts on the high half
    }
}

TEST(SquareWave, CueLengthsFromClockTicks) {
    // 1/18.2 s is 2423 samples at 44.1 kHz, a tenth of it 242.
    EXPECT_EQ(RenderTone(kErrorToneHertz, kErrorToneTicks / kClockTicksPerSecond, kRate).size(), 2423u);
    const std::vector<std::int16_t> click =
        RenderTone(kTickerClickHertz, kTickerClickTicks / kClockTicksPerSecond, kRate);
    EXPECT_EQ(click.size(), 242u);
    // 5.5 ms is less than half a cycle of 60 Hz: the click is one pulse.
    EXPECT_EQ(SignChanges(click, 0, click.size()), 0);
}

TEST(SquareWave, DegenerateTones) {
    EXPECT_TRUE(RenderTone(440.0f, 0.0f, kRate).empty());
    EXPECT_TRUE(RenderTone(440.0f, -1.0f, kRate).empty());
    EXPECT_TRUE(RenderTone(440.0f, std::numeric_limits<float>::quiet_NaN(), kRate).empty());
    EXPECT_TRUE(RenderTone(440.0f, 1.0f, 0).empty());
    const std::vector<std::int16_t> silent = RenderTone(0.0f, 0.1f, kRate);
    ASSERT_EQ(silent.size(), 4410u);
    for (std::int16_t v : silent) ASSERT_EQ(v, 0);
}

TEST(SquareWave, NotesSoundTheirPartAndRestsAreSilent) {
    const std::vector<Note> notes = {{440.0f, 0.1f, 0.0875f}, {0.0f, 0.05f, 0.0f}, {220.0f, 0.1f, 0.1f},
                                     {330.0f, 0.1f, 0.05f}};
    const std::vector<std::int16_t> s = RenderNotes(notes, kRate);
    ASSERT_EQ(s.size(), 15435u);  // 0.35 s
    const std::vector<sound_test::Sounding> runs = Soundings(s, kRate);
    // The legato 220 Hz note runs straight into the next one.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 0u);
    EXPECT_EQ(runs[0].length, 3859u);  // 0.0875 s
    EXPECT_NEAR(runs[0].hertz, 440.0f, 1.0f);
    EXPECT_EQ(runs[1].start, 6615u);   // after the rest, at 0.15 s
    EXPECT_EQ(runs[1].length, 6615u);  // 0.1 s of 220 Hz and 0.05 s of 330 Hz
    EXPECT_NEAR(SignChanges(s, 6615, 6615 + 4410), 44.0f, 1.0f);
    EXPECT_NEAR(SignChanges(s, 11025, 11025 + 2205), 33.0f, 1.0f);
}

TEST(SquareWave, ATuneIsAsLongAsItsNotesWithoutDrift) {
    for (const char* tune : {kGoodNewsTune, kBadNewsTune}) {
        const std::vector<Note> notes = ParseMusic(tune);
        const float expected = TotalSeconds(notes) * static_cast<float>(kRate);
        EXPECT_NEAR(static_cast<float>(RenderNotes(notes, kRate).size()), expected, 1.0f) << tune;
    }
}

}  // namespace
}  // namespace quandril
