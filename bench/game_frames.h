#pragma once
// The frames a short real game presents, for the byte benchmarks: seed 7,
// one trader, played from the colour question through the news, the big
// board, the statement, a purchase and the price news, on the headless
// platform with the shipped reference data.
#include <string>
#include <vector>

#include "core/ports.h"

namespace quandril::bench {

struct Transition {
    std::string kind;  // what changed, e.g. "big board over news"
    Frame from;        // what the terminal showed
    Frame to;          // what it must show
};

struct RecordedGame {
    Frame first;                          // the colour question
    std::vector<Transition> transitions;  // every present after it, in order
};

// Reads the reference data from dataPath; throws std::runtime_error.
RecordedGame RecordShortGame(const std::string& dataPath);

}  // namespace quandril::bench
