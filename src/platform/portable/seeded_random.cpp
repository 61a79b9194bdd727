/*
 * Draws repeatable random numbers: SplitMix64 stretches the 64-bit seed into four 32-bit words of
 * state, which nextBits steps on and draw scales to a float. Each draw uses up one step, so the
 * same numbers need the same seed and the same order of calls.
 */
#include "platform/portable/seeded_random.h"

#include <random>

namespace quandril {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 31: at 0 the right shift would be by 32, which is undefined.
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint64_t DeviceSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

SeededRandom::SeededRandom() : SeededRandom(DeviceSeed()) {}

SeededRandom::SeededRandom(std::uint64_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    s_[0] = static_cast<std::uint32_t>(a);
    s_[1] = static_cast<std::uint32_t>(a >> 32);
    s_[2] = static_cast<std::uint32_t>(b);
    s_[3] = static_cast<std::uint32_t>(b >> 32);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the one state it cannot leave
}

std::uint32_t SeededRandom::nextBits() {
    // Taken from the state before the step; t too must be saved before s_[1] changes.
    const std::uint32_t result = Rotl(s_[1] * 5u, 7) * 9u;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float SeededRandom::draw() {
    // The top 24 bits fit a float exactly, and the scale is a power of two.
    return static_cast<float>(nextBits() >> 8) * 0x1p-24f;
}

}  // namespace quandril
