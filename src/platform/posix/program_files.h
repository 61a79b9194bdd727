#pragma once
// Where the program's own files are, judged from the directory its binary
// runs from: an installation in the usual layout (bin/ beside
// share/quandril) or in Debian's games layout (games/ beside
// share/games/quandril), or else the build tree, where the reference data
// sits beside the binary. Relative to the binary, so an installation can be
// moved as a whole.
#include <string>
#include <vector>

namespace quandril {

struct ProgramFiles {
    // Where the shipped reference data may be, in the order to try them.
    std::vector<std::string> dataDirs;
    // The investors guide: the installed copy, or the source tree's.
    std::string guide;
};

// programDir: the running binary's directory (empty when it cannot be told).
ProgramFiles LocateProgramFiles(const std::string& programDir);

// dir/name, without a doubled slash; just name for "" and ".".
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace quandril
