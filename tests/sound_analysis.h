#pragma once
// Reading rendered or recorded square waves back as notes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quandril::sound_test {

// A run of samples that are not silent.
struct Sounding {
    std::size_t start = 0;
    std::size_t length = 0;
    float hertz = 0.0f;  // from the spacing of its first and last sign change
    int signChanges = 0;
};

inline int SignChanges(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int changes = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if ((s[i - 1] < 0) != (s[i] < 0)) ++changes;
    }
    return changes;
}

// Splits the samples at silence. A square wave is never 0 while it sounds,
// so every zero sample belongs to a gap.
inline std::vector<Sounding> Soundings(const std::vector<std::int16_t>& s, int sampleRate) {
    std::vector<Sounding> out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == 0) {
            ++i;
            continue;
        }
        Sounding run;
        run.start = i;
        std::size_t first = 0, last = 0;
        for (; i < s.size() && s[i] != 0; ++i) {
            if (i > run.start && (s[i - 1] < 0) != (s[i] < 0)) {
                if (run.signChanges == 0) first = i;
                last = i;
                ++run.signChanges;
            }
        }
        run.length = i - run.start;
        // Between the first and the last change lie signChanges - 1 half periods.
        if (run.signChanges >= 2) {
            run.hertz = static_cast<float>(run.signChanges - 1) * static_cast<float>(sampleRate) /
                        (2.0f * static_cast<float>(last - first));
        }
        out.push_back(run);
    }
    return out;
}

}  // namespace quandril::sound_test
