#pragma once
// The reference data file that ships with the game, for tests that play
// real games with it.
#include <fstream>
#include <sstream>
#include <string>

namespace quandril::test {

inline std::string ShippedData() {
    std::ifstream in(QUANDRIL_SOURCE_DIR "/data/QUANDAT1.DAT", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace quandril::test
