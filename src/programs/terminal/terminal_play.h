#pragma once
// What the terminal program keeps on disk beside the game: the hall of fame
// and recordings of games.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/game_account.h"
#include "core/ports.h"
#include "platform/portable/key_recording.h"
#include "platform/portable/score_table.h"

namespace quandril {

// --scores: the table for standard output, or what is wrong with it. The
// exit status.
int PrintScores(std::string& out, std::string& problem);

// The path of the hall of fame from the environment ("" without a home).
std::string ScoresPathFromEnvironment();

// The hall of fame of the terminal program. Ctrl-C waits until the results
// are in and anything wrong with the table (no home to keep it in, too) is
// ready to be said on standard error once the terminal is restored.
class TerminalScores final : public ScoreKeeper {
public:
    explicit TerminalScores(std::string path) : path_(std::move(path)) {}
    std::string Record(const std::vector<ScoreEntry>& results) override;

private:
    std::string path_;
};

// Where the results of a game just entered stand in the hall of fame at
// path, each in its own kind's list (PlaceOf).
FamePlaces PlacesInScores(const std::string& path, const std::vector<ScoreEntry>& results);

// A recording read and checked against the reference data the game will
// read, before anything is drawn; nullopt with the reason (naming the file)
// in error.
std::optional<Recording> LoadRecording(const std::string& path, Files& files, std::string& error);

// The checksum of the reference data the game will read, and where it is;
// nullopt when it cannot be read.
std::optional<std::uint64_t> ShippedReferenceChecksum(Files& files, std::string& where);
std::string UnreadableReference(const std::string& where);

// A file a recording is written to, a line at a time as the game goes
// (platform/posix/recording_file.h); nullptr when it may not be written
// (error says why).
std::function<void(const std::string&)> OpenRecordingFile(const std::string& path, std::string& error);

}  // namespace quandril
