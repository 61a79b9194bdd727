// The saved game reader on any bytes: it takes a file or refuses it with a
// message, what it takes keeps the game's invariants, and writing it gives
// a file that reads back to the same file.
#include <cstdint>
#include <string>

#include "data/save_file_format.h"
#include "fuzz_check.h"
#include "support/game_invariants.h"

using namespace quandril;
using fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameState read;
    std::string problem;
    if (!ReadSaveFile(text, read, problem)) {
        Expect(!problem.empty() && fuzz::Shown(problem), "a refusal without a clean message: " + problem);
        return 0;
    }
    const std::string broken = test::BrokenInvariant(read);
    Expect(broken.empty(), "a file was taken although " + broken);

    const std::string written = WriteSaveFile(read);
    GameState again;
    Expect(ReadSaveFile(written, again, problem), "the written file does not read back: " + problem);
    Expect(WriteSaveFile(again) == written, "the written file reads back to another file");
    return 0;
}
