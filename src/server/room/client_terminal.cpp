#include "server/room/client_terminal.h"

#include <algorithm>

namespace quandril::server {

namespace {

RenderOptions OptionsOf(const TerminalSpec& spec) {
    auto c = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    return RenderOptionsFrom(c(spec.colorterm), c(spec.lcAll), c(spec.lcCtype), c(spec.lang));
}

// The status line, black on white below the game where the terminal has
// the row for it (the renderer leaves it out where not).
Surround StatusBelow(const std::string& status) {
    Surround surround;
    if (!status.empty()) surround.below.push_back(TextRow(status, kCols, kStatusFore, kStatusBack));
    return surround;
}

}  // namespace

ClientTerminal::ClientTerminal(const TerminalSpec& spec) : renderer_(OptionsOf(spec)) {
    renderer_.resize(std::max(1, spec.rows), std::max(1, spec.cols));
    out_ = kTerminalEnter;
}

void ClientTerminal::show(const Frame& frame, const std::string& status) {
    if (status != status_) {
        renderer_.setSurround(StatusBelow(status));
        status_ = status;
    }
    renderer_.render(frame, out_);
    frame_ = frame;
    haveFrame_ = true;
    trim();
}

void ClientTerminal::resize(int rows, int cols) {
    renderer_.resize(std::max(1, rows), std::max(1, cols));
    if (haveFrame_) show(Frame(frame_), std::string(status_));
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
    // The client is far behind: what it has not taken is given up for the
    // latest frame drawn whole.
    out_.clear();
    renderer_.invalidate();
    if (haveFrame_) renderer_.render(frame_, out_);
}

}  // namespace quandril::server
