#pragma once
// A broken expectation in a fuzz target: said on stderr, then a crash that
// libFuzzer keeps as a finding with the input that caused it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/visible_text.h"

namespace quandril::fuzz {

[[noreturn]] inline void Broken(const std::string& what) {
    std::fprintf(stderr, "broken: %s\n", what.c_str());
    std::abort();
}

inline void Expect(bool holds, const std::string& what) {
    if (!holds) Broken(what);
}

// What every message holds, whatever went into it: no control byte, and
// nothing the one rule for outside text would still change.
inline bool Shown(const std::string& text) {
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F) return false;
    }
    return VisibleText(text) == text;
}

}  // namespace quandril::fuzz
