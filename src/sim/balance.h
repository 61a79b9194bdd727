#pragma once
// Many seeded games of one line-up of bots, and the report of how they
// ended: the distribution of final assets per seat.
#include <cstdint>
#include <string>
#include <vector>

namespace quandril::sim {

struct BatchSpec {
    std::string data;               // reference data file bytes
    std::vector<std::string> bots;  // the line-up, one kind per trader
    std::uint64_t firstSeed = 1;    // games use firstSeed, firstSeed + 1, ...
    long games = 1000;
    int jobs = 1;                   // threads; the results do not depend on it
};

struct BatchResult {
    BatchSpec spec;
    std::vector<std::vector<float>> totals;  // [game][seat], thousands of dollars
    long keys = 0;
};

BatchResult RunBatch(const BatchSpec& spec);

struct Distribution {
    long count = 0;
    float mean = 0, p10 = 0, p25 = 0, median = 0, p75 = 0, p90 = 0, min = 0, max = 0;
    float metShare = 0;    // share above $10 million
    float brokeShare = 0;  // share at or below zero
};

Distribution Summarise(std::vector<float> totals);

// The report: the same for the same spec, whatever the number of jobs.
std::string FormatReport(const BatchResult& result);

}  // namespace quandril::sim
