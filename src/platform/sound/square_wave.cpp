/*
 * Turns tones and notes into vectors of square-wave samples. Both renderers convert seconds to
 * sample positions with the same rounding and append the wave through the same helper; nothing is
 * kept between calls. A sample rate of 0 or less gives an empty vector.
 */
#include "platform/sound/square_wave.h"

#include <algorithm>
#include <cmath>

namespace quandril {

namespace {

std::size_t SampleAt(float seconds, int sampleRate) {
    if (!(seconds > 0.0f)) return 0;  // also NaN
    return static_cast<std::size_t>(std::floor(seconds * static_cast<float>(sampleRate) + 0.5f));
}

void AppendSquare(std::vector<std::int16_t>& out, float hertz, std::size_t count, int sampleRate) {
    // An infinite pitch must stop here too, since its phase would turn into NaN. The silence still
    // fills count samples.
    if (!(hertz > 0.0f) || !std::isfinite(hertz)) {
        out.insert(out.end(), count, std::int16_t{0});
        return;
    }
    // The phase runs in whole cycles and is kept below 1 so that it stays
    // exact however long the tone is.
    const float step = hertz / static_cast<float>(sampleRate);
    float phase = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        // At 11025 Hz and a rate of 44100 the step is 0.25: two high samples, then two low.
        out.push_back(phase < 0.5f ? kSquareAmplitude : static_cast<std::int16_t>(-kSquareAmplitude));
        phase += step;
        phase -= std::floor(phase);
    }
}

}  // namespace

std::vector<std::int16_t> RenderTone(float hertz, float seconds, int sampleRate) {
    std::vector<std::int16_t> out;
    if (sampleRate <= 0) return out;
    const std::size_t count = SampleAt(seconds, sampleRate);
    out.reserve(count);
    AppendSquare(out, hertz, count, sampleRate);
    return out;
}

std::vector<std::int16_t> RenderNotes(const std::vector<Note>& notes, int sampleRate) {
    std::vector<std::int16_t> out;
    if (sampleRate <= 0) return out;
    out.reserve(SampleAt(TotalSeconds(notes), sampleRate));
    float start = 0.0f;
    for (const Note& n : notes) {
        if (!(n.seconds > 0.0f) || !std::isfinite(n.seconds)) continue;
        const float sounding = std::fmin(std::fmax(n.soundingSeconds, 0.0f), n.seconds);
        const float end = start + n.seconds;
        // Positions are rounded, not lengths: at a rate of 10, two notes of 0.25 s end at samples
        // 3 and 5.
        const std::size_t from = SampleAt(start, sampleRate);
        // The max keeps the unsigned subtractions below from wrapping.
        const std::size_t soundTo = std::max(from, SampleAt(start + sounding, sampleRate));
        const std::size_t to = std::max(soundTo, SampleAt(end, sampleRate));
        AppendSquare(out, n.hertz, soundTo - from, sampleRate);
        out.insert(out.end(), to - soundTo, std::int16_t{0});
        start = end;
    }
    return out;
}

}  // namespace quandril
