#pragma once
// The messages between the server and the page in a browser, over one
// WebSocket, every one a binary message whose first byte names its kind.
// The server sends the 40x25 cells as the runs that changed, the status
// line, the panel's rows, the bell and the farewell; the page sends keys
// as code page 437 codes and a paste as one unit. Every message has a
// bound on its size, and the page's are checked field by field: the
// server trusts nothing a page sends. No network code here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/ports.h"

namespace quandril::server::web {

// Both sides' first message carries it; a page of another version is
// refused (a browser may keep an old copy of the page). 2: the moved and
// turn messages, and the bell for the error tone alone.
inline constexpr std::uint8_t kProtocolVersion = 2;

// The largest message either side may send. A page's message above its
// bound is refused before it is read.
inline constexpr std::size_t kMaxPageMessage = 512;
inline constexpr std::size_t kMaxServerMessage = 4096;

// Fields' bounds.
inline constexpr std::size_t kMostKeys = 64;         // keys in one keys message
// A paste and its two marks fit in what the game keeps typed ahead (64).
inline constexpr std::size_t kMostPasted = 62;       // codes in one paste
inline constexpr std::size_t kMostChat = 60;         // codes in one chat line
inline constexpr std::size_t kMostPath = 64;         // bytes of the address's path
inline constexpr std::size_t kTokenBytes = 16;       // a seat's token: 128 bits
inline constexpr std::size_t kMostStatus = 80;       // codes of the status line
inline constexpr std::size_t kMostFarewell = 1024;   // bytes of the farewell
inline constexpr int kMostPanelRows = 30;
inline constexpr int kMostPanelCols = 60;

// Kinds, server to page.
enum class ServerKind : std::uint8_t {
    Hello = 1,     // version, flags (kHello...), then the Unicode character of each code (256 x 16 bits)
    Cells = 2,     // border, cursor row, column, shown; then runs: start (16 bits), count, count x (code, attribute)
    Status = 3,    // the status line's codes ("" for none)
    Panel = 4,     // rows, columns, then rows x columns x (code, attribute)
    Bell = 5,      // the game's error tone
    Farewell = 6,  // the last text, lines apart by '\n'; the server closes after it
    Seat = 7,      // the seat's token (16 bytes), then the path that comes back to this game
    Moved = 8,     // the path of the game the page was moved to (a rematch), its token kept for it
    Turn = 9,      // the game has come to wait for this page's keys: its person is called
};

// Kinds, page to server.
enum class PageKind : std::uint8_t {
    Join = 1,   // version, token length (0 or 16), token, then the path ("" opens a lobby)
    Keys = 2,   // 1 to kMostKeys codes, each a key
    Paste = 3,  // 1 to kMostPasted codes, taken as one pasted text
    Chat = 4,   // 1 to kMostChat codes: a line for everyone at the game
};

// A cell's colours in one byte, as a PC keeps them: foreground in the low
// four bits, background in the high four.
inline std::uint8_t Attribute(const Cell& cell) {
    return static_cast<std::uint8_t>((cell.fg & 15) | ((cell.bg & 15) << 4));
}

// --- what the server sends ---

// What the server takes beside keys, in the hello's flags.
inline constexpr std::uint8_t kHelloTakesChat = 1;  // chat lines

std::string EncodeHello(std::uint8_t flags);
// The cells of now that differ from before, and the border and cursor; all
// cells when before is null. "" when nothing changed.
std::string EncodeCells(const Frame* before, const Frame& now);
std::string EncodeStatus(std::string_view codes);   // cut at kMostStatus
// Rows beyond kMostPanelRows and columns beyond kMostPanelCols are left out;
// a short row is padded with blanks.
std::string EncodePanel(const std::vector<std::vector<Cell>>& rows, int cols);
std::string EncodeBell();
std::string EncodeTurn();
std::string EncodeFarewell(std::string_view text);  // control bytes but '\n' shown as '?', cut at kMostFarewell
// The path is cut at kMostPath.
std::string EncodeSeat(const std::array<std::uint8_t, kTokenBytes>& token, std::string_view path);
// "" (nothing to send) for "" or a path that is no address's of a game.
std::string EncodeMoved(std::string_view path);

// What an address's path may be of a game: at most kMostPath of A-Z a-z 0-9 -.
bool GamePath(std::string_view path);

// --- what the page sends, read by the server ---

struct Join {
    std::string path;  // as the page's address has it, without the leading '/'
    bool hasToken = false;
    std::array<std::uint8_t, kTokenBytes> token{};
};
struct Keys {
    std::vector<int> keys;  // codes 0-255
};
struct Paste {
    std::vector<int> codes;
};
struct Chat {
    std::string codes;
};
// Why a message was refused: a fixed text, never a byte of the message.
struct Malformed {
    const char* why;
};
using PageMessage = std::variant<Join, Keys, Paste, Chat, Malformed>;

PageMessage DecodePageMessage(std::string_view message);

// --- the other side's halves, for tests and clients written in C++ ---

std::string EncodeJoin(std::string_view path, const std::array<std::uint8_t, kTokenBytes>* token);
std::string EncodeKeys(std::string_view codes);
std::string EncodePaste(std::string_view codes);
std::string EncodeChat(std::string_view codes);
// Applies a cells message to frame; false (frame unchanged) when it is no
// well-formed cells message.
bool ApplyCells(std::string_view message, Frame& frame);
// The path of a moved message; false (path unchanged) when it is none.
bool ReadMoved(std::string_view message, std::string& path);

}  // namespace quandril::server::web
