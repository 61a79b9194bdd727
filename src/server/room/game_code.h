#pragma once
// Game codes and the user names a client logs in with: "new" opens a game,
// CODE joins one, CODE-SEAT takes back the seat of a trader without a key
// (SEAT is that seat's own code), watch-CODE watches one (by its watch code),
// replay-CODE plays a finished game back from its record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quandril::server {

inline constexpr int kCodeLength = 6;
// Letters and digits without the look-alikes 0/O and 1/I: 32 symbols, so
// one random byte gives one symbol without bias; 32^6 is about 10^9.
inline constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// A fresh code from the kernel's random source (never a seeded one: the
// code is the key to a game). Throws std::runtime_error if there is none.
std::string NewGameCode();

// A game's seed from the kernel's random source, for a game whose seed
// the server was not given: it goes into the game's record.
std::uint64_t NewGameSeed();

enum class Ask { Open, Join, Watch, Replay, Unknown };

struct Login {
    Ask ask = Ask::Unknown;
    std::string code;  // Join, Watch and Replay: the code, in capitals
    std::string seat;  // Join: the seat's own code, "" for none
};

// What a user name asks for. Case does not matter, and the look-alikes
// typed for each other (O for 0 and so on) are not codes.
Login ParseLogin(std::string_view user);

}  // namespace quandril::server
