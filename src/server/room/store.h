#pragma once
// The server's store: each game's save (the game's own format, replaced
// whole as the game replaces its save) and the seats its traders took,
// under DIR/games/, named by the game's code.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ports.h"

namespace quandril::server {

// Who sits where in a started game: per person's seat (trader 1 first) the
// public key bound to it, "" where it is bound by the code alone.
struct SeatRecord {
    std::vector<std::string> keys;
    int computers = 0;
    bool operator==(const SeatRecord&) const = default;
};

std::string FormatSeats(const SeatRecord& seats);
std::optional<SeatRecord> ParseSeats(const std::string& text);

class Store {
public:
    explicit Store(std::string gamesDir);
    const std::string& dir() const { return dir_; }

    // Throws FileFailure when the record cannot be written.
    void WriteSeats(const std::string& code, const SeatRecord& seats) const;
    // Every game with a save and its seats, by code: the unfinished games.
    std::map<std::string, SeatRecord> Unfinished() const;
    // A finished game leaves the store.
    void Forget(const std::string& code) const;

    std::string SaveName(const std::string& code) const { return code + ".sav"; }
    std::string SeatsName(const std::string& code) const { return code + ".seats"; }

private:
    std::string dir_;
};

// The Files port of one game: its save is the store's file of its code;
// the reference data is the server's own.
class StoreFiles final : public Files {
public:
    StoreFiles(const Store& store, std::string code);
    std::optional<std::string> read(const std::string& name) override;
    std::optional<std::string> readShipped(const std::string& name, std::string& where) override;
    void writeReplacing(const std::string& name, const std::string& bytes) override;

private:
    const Store& store_;
    std::string code_;
};

}  // namespace quandril::server
