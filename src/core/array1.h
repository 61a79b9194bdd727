#pragma once
// A fixed array indexed from 1, as the game's rules count traders,
// investments and history slots. Debug builds check every index.
#include <array>
#include <cassert>
#include <cstddef>

namespace quandril {

template <typename T, std::size_t N>
struct Array1 {
    std::array<T, N> items{};

    constexpr T& operator()(std::size_t i) {
        assert(i >= 1 && i <= N);
        return items[i - 1];
    }
    constexpr const T& operator()(std::size_t i) const {
        assert(i >= 1 && i <= N);
        return items[i - 1];
    }
    static constexpr std::size_t size() { return N; }
    void fill(const T& v) { items.fill(v); }
    bool operator==(const Array1&) const = default;
};

// Two indexes, both from 1 (trader x investment, investment x slot).
template <typename T, std::size_t R, std::size_t C>
struct Array2 {
    std::array<T, R * C> items{};

    constexpr T& operator()(std::size_t r, std::size_t c) {
        assert(r >= 1 && r <= R && c >= 1 && c <= C);
        return items[(r - 1) * C + (c - 1)];
    }
    constexpr const T& operator()(std::size_t r, std::size_t c) const {
        assert(r >= 1 && r <= R && c >= 1 && c <= C);
        return items[(r - 1) * C + (c - 1)];
    }
    bool operator==(const Array2&) const = default;
};

}  // namespace quandril
