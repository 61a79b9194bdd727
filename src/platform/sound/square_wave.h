#pragma once
// Square-wave samples for tones and notes: 16-bit signed, one channel.
#include <cstdint>
#include <vector>

#include "core/music_macro.h"

namespace quandril {

// A quarter of full scale: a square wave at full scale is harsh.
inline constexpr std::int16_t kSquareAmplitude = 8192;

// seconds of a square wave, starting on its high half. A frequency of 0
// (or less) gives silence of that length; a length of 0 or less, nothing.
std::vector<std::int16_t> RenderTone(float hertz, float seconds, int sampleRate);

// Each note sounds for its sounding part and is silent for the rest of its
// length. Note boundaries are placed on the running time, so the lengths of
// many notes add up without drift.
std::vector<std::int16_t> RenderNotes(const std::vector<Note>& notes, int sampleRate);

}  // namespace quandril
