/*
 * Turns the door's messages into bytes and bytes into messages. A message is one byte for its kind
 * and then its body, with 16-bit numbers high byte first. The encoders that begin with Start make
 * what the server sends, and DecodePageMessage checks what a page sends; EncodeJoin, EncodeKeys,
 * EncodePaste, EncodeChat, ApplyCells and ReadMoved are the page's side of the same formats.
 * Nothing is remembered between calls, so whoever calls EncodeCells must keep the frame the other
 * end last had.
 */
#include "server/web/protocol.h"

#include <algorithm>

#include "platform/portable/cp437.h"

namespace quandril::server::web {

namespace {

constexpr std::size_t kCellCount = static_cast<std::size_t>(kRows) * kCols;
// A run's header (start, count) costs three bytes, an unchanged cell sent
// along two: a gap of one cell is cheaper sent than a new run.
constexpr std::size_t kGapSentAlong = 1;
// A run's count travels in one byte.
constexpr std::size_t kMostRun = 255;

std::string Start(ServerKind kind) { return std::string(1, static_cast<char>(kind)); }

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>((value >> 8) & 0xff);
    out += static_cast<char>(value & 0xff);
}

// The character first, then the colours in one byte; ApplyCells reads them back in this order.
void PutCell(std::string& out, const Cell& cell) {
    out += static_cast<char>(cell.ch);
    out += static_cast<char>(Attribute(cell));
}

std::uint8_t Byte(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

}  // namespace

// Always 515 bytes: the kind, the version, the flags and 256 codes of two bytes each, in code
// order, so the page can use a code as an index.
std::string EncodeHello(std::uint8_t flags) {
    std::string out = Start(ServerKind::Hello);
    out += static_cast<char>(kProtocolVersion);
    out += static_cast<char>(flags);
    for (int code = 0; code < 256; ++code) Put16(out, static_cast<unsigned>(Cp437ToUnicode(static_cast<std::uint8_t>(code))));
    return out;
}

// Sends the cells that differ from before, or all of them when before is null. Runs follow one
// another to the message's end without a total. With cells 10 and 12 changed and 11 not, one run
// of three costs 3 + 6 = 9 bytes, where two runs of one would cost 5 + 5 = 10.
std::string EncodeCells(const Frame* before, const Frame& now) {
    const auto changed = [&](std::size_t i) { return before == nullptr || before->cells[i] != now.cells[i]; };
    std::string out = Start(ServerKind::Cells);
    out += static_cast<char>(now.border & 15);
    out += static_cast<char>(std::clamp(now.cursorRow, 1, kRows));
    out += static_cast<char>(std::clamp(now.cursorCol, 1, kCols));
    out += static_cast<char>(now.cursorVisible ? 1 : 0);
    bool any = false;
    std::size_t i = 0;
    while (i < kCellCount) {
        if (!changed(i)) {
            ++i;
            continue;
        }
        // The run goes on over changed cells, and over one unchanged cell
        // between two changed ones.
        std::size_t end = i + 1;
        while (end < kCellCount && end - i < kMostRun) {
            if (changed(end)) {
                // The bound is tested before the cell past the gap is read. The last test keeps
                // room for both the gap and that changed cell: at 253 cells the run may grow to
                // 255, at 254 it stops.
                ++end;
            } else if (end + kGapSentAlong < kCellCount && changed(end + kGapSentAlong) &&
                       end + kGapSentAlong - i < kMostRun) {
                // Steps over the gap and the changed cell behind it, so a run never ends on an
                // unchanged cell.
                end += kGapSentAlong + 1;
            } else {
                break;
            }
        }
        Put16(out, static_cast<unsigned>(i));
        out += static_cast<char>(end - i);
        for (std::size_t k = i; k < end; ++k) PutCell(out, now.cells[k]);
        any = true;
        i = end;
    }
    const bool sameLook = before != nullptr && before->border == now.border && before->cursorRow == now.cursorRow &&
                          before->cursorCol == now.cursorCol && before->cursorVisible == now.cursorVisible;
    // The five header bytes are in out by now, so its length cannot tell whether there is news. A
    // cursor that moved alone still gives a message, of the header only; "" means there is nothing
    // to send.
    if (!any && sameLook) return "";
    return out;
}

std::string EncodeStatus(std::string_view codes) {
    return Start(ServerKind::Status).append(codes.substr(0, kMostStatus));
}

std::string EncodePanel(const std::vector<std::vector<Cell>>& rows, int cols) {
    const int height = std::min(static_cast<int>(rows.size()), kMostPanelRows);
    const int width = std::clamp(cols, 0, kMostPanelCols);
    std::string out = Start(ServerKind::Panel);
    out += static_cast<char>(height);
    out += static_cast<char>(width);
    for (int r = 0; r < height; ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        // Short rows are filled up with default cells, so the body is always height * width cells
        // and needs no length for each row.
        for (int c = 0; c < width; ++c) PutCell(out, c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : Cell{});
    }
    return out;
}

std::string EncodeBell() { return Start(ServerKind::Bell); }
std::string EncodeTurn() { return Start(ServerKind::Turn); }

std::string EncodeFarewell(std::string_view text) {
    std::string out = Start(ServerKind::Farewell);
    for (const char c : text.substr(0, kMostFarewell)) {
        const auto b = static_cast<unsigned char>(c);
        // Each control character but the line end becomes one '?', so the length stays; codes from
        // 128 up pass unchanged.
        out += (b < 32 && c != '\n') || b == 127 ? '?' : c;
    }
    return out;
}

// The token has a fixed length and goes first; the path is then simply the rest. A path too long
// is cut here, while EncodeMoved gives "" for one.
std::string EncodeSeat(const std::array<std::uint8_t, kTokenBytes>& token, std::string_view path) {
    std::string out = Start(ServerKind::Seat);
    out.append(reinterpret_cast<const char*>(token.data()), token.size());
    out += path.substr(0, kMostPath);
    return out;
}

std::string EncodeMoved(std::string_view path) {
    return !path.empty() && GamePath(path) ? Start(ServerKind::Moved).append(path) : "";
}

bool GamePath(std::string_view path) {
    // An empty path passes, which lets a join name no game; EncodeMoved and ReadMoved refuse it
    // themselves. Unlike IsGamePath, this takes the path without its leading slash.
    return path.size() <= kMostPath && std::all_of(path.begin(), path.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
           });
}

PageMessage DecodePageMessage(std::string_view m) {
    if (m.empty()) return Malformed{"an empty message"};
    if (m.size() > kMaxPageMessage) return Malformed{"a message too long"};
    const std::string_view body = m.substr(1);
    // A byte that is no known kind matches no case and reaches the last return.
    switch (static_cast<PageKind>(Byte(m, 0))) {
    case PageKind::Join: {
        if (body.size() < 2) return Malformed{"a join too short"};
        if (Byte(body, 0) != kProtocolVersion) return Malformed{"a page of another version"};
        const std::size_t tokenLength = Byte(body, 1);
        if (tokenLength != 0 && tokenLength != kTokenBytes) return Malformed{"a token of the wrong length"};
        // Byte does not check its index, so the whole token must be known to be there before the
        // loop reads it.
        if (body.size() < 2 + tokenLength) return Malformed{"a join too short"};
        Join join;
        join.hasToken = tokenLength == kTokenBytes;
        for (std::size_t k = 0; k < tokenLength; ++k) join.token[k] = Byte(body, 2 + k);
        const std::string_view path = body.substr(2 + tokenLength);
        if (path.size() > kMostPath) return Malformed{"a path too long"};
        if (!GamePath(path)) return Malformed{"a path with a character no code has"};
        join.path = std::string(path);
        return join;
    }
    case PageKind::Keys: {
        if (body.empty() || body.size() > kMostKeys) return Malformed{"a keys message of the wrong size"};
        Keys keys;
        for (std::size_t k = 0; k < body.size(); ++k) keys.keys.push_back(Byte(body, k));
        return keys;
    }
    case PageKind::Paste: {
        if (body.empty() || body.size() > kMostPasted) return Malformed{"a paste of the wrong size"};
        Paste paste;
        for (std::size_t k = 0; k < body.size(); ++k) paste.codes.push_back(Byte(body, k));
        return paste;
    }
    case PageKind::Chat:
        if (body.empty() || body.size() > kMostChat) return Malformed{"a chat line of the wrong size"};
        return Chat{std::string(body)};
    }
    return Malformed{"a message of an unknown kind"};
}

// The path is not checked here: DecodePageMessage refuses a bad one at the other end. A null token
// is written as length 0.
std::string EncodeJoin(std::string_view path, const std::array<std::uint8_t, kTokenBytes>* token) {
    std::string out(1, static_cast<char>(PageKind::Join));
    out += static_cast<char>(kProtocolVersion);
    out += static_cast<char>(token ? kTokenBytes : 0);
    if (token) out.append(reinterpret_cast<const char*>(token->data()), token->size());
    out += path;
    return out;
}

std::string EncodeKeys(std::string_view codes) { return static_cast<char>(PageKind::Keys) + std::string(codes); }
std::string EncodePaste(std::string_view codes) { return static_cast<char>(PageKind::Paste) + std::string(codes); }
std::string EncodeChat(std::string_view codes) { return static_cast<char>(PageKind::Chat) + std::string(codes); }

// Puts a message from EncodeCells onto the frame the page holds. A message that breaks off or
// points outside the screen gives false and leaves the frame as it was.
bool ApplyCells(std::string_view m, Frame& frame) {
    if (m.size() < 5 || m.size() > kMaxServerMessage || Byte(m, 0) != static_cast<std::uint8_t>(ServerKind::Cells))
        return false;
    // All changes go into a copy, as a fault may show only in a late run, after earlier ones were
    // written.
    Frame next = frame;
    next.border = Byte(m, 1);
    next.cursorRow = Byte(m, 2);
    next.cursorCol = Byte(m, 3);
    next.cursorVisible = Byte(m, 4) != 0;
    if (next.border > 15 || next.cursorRow < 1 || next.cursorRow > kRows || next.cursorCol < 1 || next.cursorCol > kCols)
        return false;
    std::size_t at = 5;
    while (at < m.size()) {
        if (m.size() - at < 3) return false;
        // High byte first: 1 and 44 give cell 300.
        const std::size_t start = static_cast<std::size_t>(Byte(m, at)) << 8 | Byte(m, at + 1);
        const std::size_t count = Byte(m, at + 2);
        at += 3;
        // Checked before any cell is touched, so neither the frame nor the message is overrun. The
        // position never passes the message's end, so the subtraction cannot wrap.
        if (count == 0 || start + count > kCellCount || m.size() - at < 2 * count) return false;
        for (std::size_t k = 0; k < count; ++k, at += 2) {
            Cell& cell = next.cells[start + k];
            cell.ch = Byte(m, at);
            // The low four bits are the foreground, the high four the background: 0x1F gives 15 on
            // 1.
            cell.fg = Byte(m, at + 1) & 15;
            cell.bg = Byte(m, at + 1) >> 4;
        }
    }
    frame = next;
    return true;
}

// Changes path only when it returns true.
bool ReadMoved(std::string_view m, std::string& path) {
    if (m.size() < 2 || Byte(m, 0) != static_cast<std::uint8_t>(ServerKind::Moved) || !GamePath(m.substr(1)))
        return false;
    path = std::string(m.substr(1));
    return true;
}

}  // namespace quandril::server::web
