#pragma once
// The hall of fame on disk: $XDG_DATA_HOME/quandril/scores (by default
// ~/.local/share/quandril/scores), replaced as a whole the way the saved
// game is, under an advisory lock so that games ending at the same moment
// all get in.
#include <optional>
#include <string>
#include <vector>

#include "platform/portable/score_table.h"

namespace quandril {

// The file's path from the environment; "" when neither variable is set.
std::string ScoresPath(const char* xdgDataHome, const char* home);

class ScoreFile final : public ScoreKeeper {
public:
    // path "": there is no place for the table (no home); Record and Read say so.
    explicit ScoreFile(std::string path);
    // Makes the directory if it is missing. A file that is no table is kept
    // beside as scores.bad (then scores.bad.1, ...: no copy is overwritten)
    // and a fresh table started. A symbolic link is written through to its
    // target; one that leads nowhere is left alone and said.
    std::string Record(const std::vector<ScoreEntry>& results) override;
    // The table as it is (empty when there is no file yet); nullopt when the
    // file cannot be read or is no table, with the reason in problem.
    std::optional<std::vector<ScoreEntry>> Read(std::string& problem) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace quandril
