/*
 * Connects the terminal program with its score table, its reference data and its recordings. Most
 * functions here return an empty result or a status on failure and leave the message in an
 * argument for the caller to print. A recording is accepted only if its stored checksum matches
 * the reference data found now.
 */
#include "programs/terminal/terminal_play.h"

#include <cstdlib>
#include <memory>

#include "platform/posix/posix_files.h"
#include "platform/posix/after_restore.h"
#include "platform/posix/recording_file.h"
#include "platform/posix/score_file.h"

namespace quandril {

namespace {
constexpr const char* kReferenceFile = "QUANDAT1.DAT";
}  // namespace

std::string ScoresPathFromEnvironment() { return ScoresPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

std::string TerminalScores::Record(const std::vector<ScoreEntry>& results) {
    // Named so that it lasts until the return; an unnamed temporary would end on this line, before
    // the table is written.
    const TerminationDeferred held;
    const std::string said = ScoreFile(path_).Record(results);
    if (!said.empty()) SayAfterRestore("quandril: " + said);
    return said;
}

// Gives one place per result, in the order of results; if the table can't be read, notEntered
// holds the reason instead.
FamePlaces PlacesInScores(const std::string& path, const std::vector<ScoreEntry>& results) {
    FamePlaces fame;
    std::string problem;
    const auto table = ScoreFile(path).Read(problem);
    if (!table) {
        fame.notEntered = "the table cannot be read (" + problem + ")";
        return fame;
    }
    for (const ScoreEntry& result : results) fame.place.push_back(PlaceOf(*table, result));
    return fame;
}

// The return value is the exit status; on failure out is left untouched.
int PrintScores(std::string& out, std::string& problem) {
    const auto table = ScoreFile(ScoresPathFromEnvironment()).Read(problem);
    if (!table) return 1;
    out = PrintedScores(*table);
    return 0;
}

std::optional<std::uint64_t> ShippedReferenceChecksum(Files& files, std::string& where) {
    const auto bytes = files.readShipped(kReferenceFile, where);
    if (!bytes) return std::nullopt;
    return ReferenceChecksum(*bytes);
}

std::string UnreadableReference(const std::string& where) { return where + ": cannot be read (the game's reference data)"; }

std::optional<Recording> LoadRecording(const std::string& path, Files& files, std::string& error) {
    PosixFiles here;
    const auto text = here.read(path);
    if (!text) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string problem;
    auto recording = ParseRecording(*text, problem);
    if (!recording) {
        error = path + ": not a recording of a game (" + problem + ")";
        return std::nullopt;
    }
    std::string where;
    const auto found = ShippedReferenceChecksum(files, where);
    if (!found) {
        error = UnreadableReference(where);
        return std::nullopt;
    }
    // The recorded keys are played against the data at hand, so other data could lead to a
    // different game.
    if (*found != recording->reference) {
        error = path + ": recorded with other reference data (checksum " + ChecksumText(recording->reference) +
                ") than " + where + " (checksum " + ChecksumText(*found) + ")";
        return std::nullopt;
    }
    return recording;
}

std::function<void(const std::string&)> OpenRecordingFile(const std::string& path, std::string& error) {
    // Shared because std::function needs a copyable callable; the file lives until the last copy
    // of it is gone.
    std::shared_ptr<RecordingFile> file = RecordingFile::Open(path, error);
    if (!file) return nullptr;
    return [file](const std::string& line) { file->Write(line); };
}

}  // namespace quandril
