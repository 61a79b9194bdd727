/*
 * Makes game codes and seeds from the kernel's random source, and sorts a login name into what it
 * asks for. ParseLogin tries the fixed word and the prefixes before the bare code and the code
 * with a seat, and AsCode is the one gate that each code passes. A name that fits no form comes
 * back as Ask::Unknown with empty strings.
 */
#include "server/room/game_code.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace quandril::server {

namespace {

// Gives the code in capitals, or none when the length is not 6 or a character is outside the
// alphabet; a 0 or an O rejects the whole text.
std::optional<std::string> AsCode(std::string_view text) {
    if (text.size() != static_cast<std::size_t>(kCodeLength)) return std::nullopt;
    std::string code;
    for (const char c : text) {
        // Only ASCII letters are raised, by hand, so the result does not depend on the locale.
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (kCodeAlphabet.find(upper) == std::string_view::npos) return std::nullopt;
        code.push_back(upper);
    }
    return code;
}

// The rest of PREFIX-..., the prefix in small letters or capitals; none
// for a name without it.
std::optional<std::string_view> After(std::string_view user, std::string_view prefix, std::string_view capitals) {
    if (user.size() <= prefix.size()) return std::nullopt;
    const std::string_view head = user.substr(0, prefix.size());
    if (head != prefix && head != capitals) return std::nullopt;
    return user.substr(prefix.size());
}

}  // namespace

std::string NewGameCode() {
    unsigned char bytes[kCodeLength];
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from got until the buffer is full.
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("no random source for game codes");
        got += static_cast<std::size_t>(n);
    }
    std::string code;
    // 256 is 8 times 32, so each symbol comes from exactly 8 byte values; byte 37 gives index 5,
    // an F. An alphabet whose size does not divide 256 would favour its first symbols.
    for (const unsigned char b : bytes) code.push_back(kCodeAlphabet[b % kCodeAlphabet.size()]);
    // Never "REPLAY": its seat lines REPLAY-SEAT would read as a replay's login.
    return code == "REPLAY" ? NewGameCode() : code;
}

std::uint64_t NewGameSeed() {
    std::uint64_t seed = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&seed);
    std::size_t got = 0;
    while (got < sizeof seed) {
        const ssize_t n = ::getrandom(bytes + got, sizeof seed - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("no random source for a game's seed");
        got += static_cast<std::size_t>(n);
    }
    return seed;
}

Login ParseLogin(std::string_view user) {
    if (user == "new" || user == "NEW") return {Ask::Open, "", ""};
    // The code is checked against the alphabet before it names any file.
    if (const auto rest = After(user, "watch-", "WATCH-")) {
        if (auto code = AsCode(*rest)) return {Ask::Watch, *code, ""};
        return {};
    }
    // This has to come before the CODE-SEAT form: replay-ABCDEF also has 13 characters with a dash
    // after the sixth, and would pass as a seat in game REPLAY.
    if (const auto rest = After(user, "replay-", "REPLAY-")) {
        if (auto code = AsCode(*rest)) return {Ask::Replay, *code, ""};
        return {};
    }
    if (auto code = AsCode(user)) return {Ask::Join, *code, ""};
    // CODE-SEAT: two codes and the dash between them.
    const auto k = static_cast<std::size_t>(kCodeLength);
    if (user.size() == 2 * k + 1 && user[k] == '-') {
        auto code = AsCode(user.substr(0, k));
        auto seat = AsCode(user.substr(k + 1));
        if (code && seat) return {Ask::Join, *code, *seat};
    }
    return {};
}

}  // namespace quandril::server
