#include "server/room/store.h"

#include <dirent.h>
#include <unistd.h>

#include <sstream>

#include "data/save_file_format.h"
#include "platform/posix/posix_files.h"
#include "server/room/game_code.h"

namespace quandril::server {

namespace {

constexpr const char* kSeatsHeader = "quandril-server seats 1";
constexpr const char* kNoKey = "-";

// Fingerprints are "SHA256:" and base64: nothing else is taken from a file.
bool IsFingerprint(const std::string& s) {
    if (s.empty() || s.size() > 128) return false;
    for (const char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
              c == '=' || c == ':'))
            return false;
    return true;
}

bool IsCode(const std::string& s) {
    const Login login = ParseLogin(s);
    return login.ask == Ask::Join && login.code == s;
}

}  // namespace

std::string FormatSeats(const SeatRecord& seats) {
    std::string text = std::string(kSeatsHeader) + "\ncomputers " + std::to_string(seats.computers) + '\n';
    for (const std::string& key : seats.keys) text += "seat " + (key.empty() ? std::string(kNoKey) : key) + '\n';
    return text;
}

std::optional<SeatRecord> ParseSeats(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kSeatsHeader) return std::nullopt;
    SeatRecord seats;
    if (!std::getline(in, line) || line.size() != 11 || line.compare(0, 10, "computers ") != 0) return std::nullopt;
    if (line[10] < '0' || line[10] > '3') return std::nullopt;
    seats.computers = line[10] - '0';
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "seat ") != 0) return std::nullopt;
        const std::string key = line.substr(5);
        if (key == kNoKey) seats.keys.emplace_back();
        else if (IsFingerprint(key)) seats.keys.push_back(key);
        else return std::nullopt;
    }
    if (seats.keys.empty() || seats.keys.size() + static_cast<std::size_t>(seats.computers) > 4) return std::nullopt;
    return seats;
}

Store::Store(std::string gamesDir) : dir_(std::move(gamesDir)) {}

void Store::WriteSeats(const std::string& code, const SeatRecord& seats) const {
    PosixFiles(dir_, "").writeReplacing(SeatsName(code), FormatSeats(seats));
}

std::map<std::string, SeatRecord> Store::Unfinished() const {
    std::map<std::string, SeatRecord> found;
    DIR* d = ::opendir(dir_.c_str());
    if (!d) return found;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        constexpr std::string_view kSuffix = ".seats";
        if (name.size() <= kSuffix.size() || name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        const std::string code = name.substr(0, name.size() - kSuffix.size());
        if (!IsCode(code)) continue;
        const auto text = ReadWholeFile(dir_ + '/' + name);
        const auto save = ReadWholeFile(dir_ + '/' + SaveName(code));
        if (!text || !save) continue;
        if (auto seats = ParseSeats(*text)) found.emplace(code, *seats);
    }
    ::closedir(d);
    return found;
}

void Store::Forget(const std::string& code) const {
    ::unlink((dir_ + '/' + SaveName(code)).c_str());
    ::unlink((dir_ + '/' + SeatsName(code)).c_str());
}

StoreFiles::StoreFiles(const Store& store, std::string code) : store_(store), code_(std::move(code)) {}

std::optional<std::string> StoreFiles::read(const std::string& name) {
    if (name != kSaveFileName) return std::nullopt;
    return ReadWholeFile(store_.dir() + '/' + store_.SaveName(code_));
}

std::optional<std::string> StoreFiles::readShipped(const std::string& name, std::string& where) {
    // The reference data beside the program, never a file of the store.
    PosixFiles shipped(ProgramDirectory(), ProgramDirectory());
    return shipped.readShipped(name, where);
}

void StoreFiles::writeReplacing(const std::string& name, const std::string& bytes) {
    if (name != kSaveFileName) throw FileFailure(name + ": not a file of the server's store");
    PosixFiles(store_.dir(), "").writeReplacing(store_.SaveName(code_), bytes);
}

}  // namespace quandril::server
