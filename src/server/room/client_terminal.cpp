#include "server/room/client_terminal.h"

#include <algorithm>

namespace quandril::server {

namespace {

RenderOptions OptionsOf(const TerminalSpec& spec) {
    auto c = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    return RenderOptionsFrom(c(spec.colorterm), c(spec.lcAll), c(spec.lcCtype), c(spec.lang));
}

bool ErasesScreen(std::string_view bytes) { return bytes.find("\x1b[2J") != std::string_view::npos; }

}  // namespace

ClientTerminal::ClientTerminal(const TerminalSpec& spec)
    : renderer_(OptionsOf(spec)), rows_(spec.rows), cols_(spec.cols) {
    renderer_.resize(rows_, cols_);
    out_ = kTerminalEnter;
}

void ClientTerminal::show(const Frame& frame, const std::string& status) {
    const std::size_t before = out_.size();
    renderer_.render(frame, out_);
    frame_ = frame;
    wanted_ = status;
    haveFrame_ = true;
    // An erased screen took the status line with it.
    if (ErasesScreen(std::string_view(out_).substr(before))) status_.clear();
    drawStatus(status);
    trim();
}

void ClientTerminal::resize(int rows, int cols) {
    rows_ = std::max(1, rows);
    cols_ = std::max(1, cols);
    renderer_.resize(rows_, cols_);
    status_.clear();
    if (haveFrame_) show(Frame(frame_), std::string(wanted_));
}

void ClientTerminal::drawStatus(const std::string& status) {
    // Only a terminal with a whole row below the game has a place for it.
    if (rows_ < kRows + 1 || cols_ < kCols) return;
    if (status == status_) return;
    std::string line = status.substr(0, static_cast<std::size_t>(kCols));
    line.resize(static_cast<std::size_t>(kCols), ' ');
    // Saved and restored around it, so the renderer's idea of the cursor
    // and the colours stays true.
    out_ += "\x1b" "7\x1b[" + std::to_string(renderer_.rowOffset() + kRows + 1) + ';' +
            std::to_string(renderer_.colOffset() + 1) + "H\x1b[0m" + line + "\x1b" "8";
    status_ = status;
}

void ClientTerminal::farewell(std::string_view line) {
    out_ += kTerminalLeave;
    out_ += line;
    out_ += "\r\n";
}

std::vector<int> ClientTerminal::keysIn(std::string_view bytes) {
    std::vector<int> keys;
    while (!bytes.empty()) {
        const std::string_view piece = bytes.substr(0, kInputChunk);
        bytes.remove_prefix(piece.size());
        decoder_.feed(piece);
        for (int k = decoder_.next(); k != kNoKey; k = decoder_.next())
            if (keys.size() < kMostKeysAtOnce) keys.push_back(k);
    }
    return keys;
}

std::vector<int> ClientTerminal::expireKeys() {
    std::vector<int> keys;
    decoder_.expire();
    for (int k = decoder_.next(); k != kNoKey; k = decoder_.next()) keys.push_back(k);
    return keys;
}

std::string ClientTerminal::takeOutput() {
    std::string taken;
    taken.swap(out_);
    return taken;
}

void ClientTerminal::trim() {
    if (out_.size() <= kMaxPendingOutput) return;
    // The client is far behind: what it has not taken is given up, and the
    // next frame is drawn whole.
    out_.clear();
    renderer_.invalidate();
    status_.clear();
    if (haveFrame_) {
        renderer_.render(frame_, out_);
        drawStatus(wanted_);
    }
}

}  // namespace quandril::server
