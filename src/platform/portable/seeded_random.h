#pragma once
// The game's random numbers: xoshiro128** seeded through splitmix64.
// Plain C++, no operating-system calls, so every build can use it.
#include <cstdint>

#include "core/ports.h"

namespace quandril {

class SeededRandom final : public Random {
public:
    // A fresh seed from std::random_device.
    SeededRandom();
    // The same seed gives the same draws on every machine.
    explicit SeededRandom(std::uint64_t seed);

    // 24 random bits scaled by 2^-24: uniform in [0, 1), never 1.
    float draw() override;
    std::uint32_t nextBits();

private:
    std::uint32_t s_[4];
};

}  // namespace quandril
