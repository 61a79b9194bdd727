#pragma once
// A fixed array indexed from 1, as the game's rules count traders,
// investments and history slots. Indexes are int, as the rules compute them
// (a loop from 1, a count read from a float); debug builds check every one.
#include <array>
#include <cassert>
#include <cstddef>

namespace quandril {

template <typename T, int N>
struct Array1 {
    static_assert(N > 0);
    std::array<T, static_cast<std::size_t>(N)> items{};

    constexpr T& operator()(int i) {
        assert(i >= 1 && i <= N);
        return items[static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator()(int i) const {
        assert(i >= 1 && i <= N);
        return items[static_cast<std::size_t>(i - 1)];
    }
    static constexpr int size() { return N; }
    void fill(const T& v) { items.fill(v); }
    bool operator==(const Array1&) const = default;
};

// Two indexes, both from 1 (trader x investment, investment x slot).
template <typename T, int R, int C>
struct Array2 {
    static_assert(R > 0 && C > 0);
    std::array<T, static_cast<std::size_t>(R * C)> items{};

    constexpr T& operator()(int r, int c) {
        assert(r >= 1 && r <= R && c >= 1 && c <= C);
        return items[static_cast<std::size_t>((r - 1) * C + (c - 1))];
    }
    constexpr const T& operator()(int r, int c) const {
        assert(r >= 1 && r <= R && c >= 1 && c <= C);
        return items[static_cast<std::size_t>((r - 1) * C + (c - 1))];
    }
    bool operator==(const Array2&) const = default;
};

}  // namespace quandril
