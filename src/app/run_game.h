#pragma once
// How the program fails to start.
#include <stdexcept>

namespace quandril {

// The reference data file is missing or damaged: the program cannot start.
// The message names the file, the item and what was expected.
struct StartupFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace quandril
