#include "server/room/client_terminal.h"

#include <algorithm>

#include "app/companion_panel.h"

namespace quandril::server {

namespace {

RenderOptions OptionsOf(const TerminalSpec& spec) {
    auto c = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    return RenderOptionsFrom(c(spec.colorterm), c(spec.lcAll), c(spec.lcCtype), c(spec.lang));
}

}  // namespace

int TerminalSide(int told) { return std::clamp(told, 1, kMostTerminalSide); }

bool TakesTitle(std::string_view term) {
    for (std::string_view family : {"xterm", "rxvt", "screen", "tmux", "alacritty", "foot", "kitty", "putty", "gnome",
                                    "konsole", "vte", "wezterm", "iterm"})
        if (term.starts_with(family)) return true;
    return term == "st" || term.starts_with("st-");
}

ClientTerminal::ClientTerminal(const TerminalSpec& spec)
    : renderer_(OptionsOf(spec)),
      takesTitle_(TakesTitle(spec.term)),
      rows_(TerminalSide(spec.rows)),
      cols_(TerminalSide(spec.cols)) {
    renderer_.resize(rows_, cols_);
    out_ = kTerminalEnter;
}

void ClientTerminal::show(const Frame& frame, const std::string& status, const CompanionPanel* panel) {
    // The panel as the terminal program draws it for this size; the status
    // line, black on white, in the row below the game where there is one
    // (the renderer leaves out what does not fit).
    MutexLock lock(m_);
    Surround surround = panel ? panel->Around(rows_, cols_, true) : Surround{};
    if (!status.empty()) surround.below = {TextRow(status, kCols, kStatusFore, kStatusBack)};
    if (surround != surround_) {
        surround_ = surround;
        renderer_.setSurround(std::move(surround));
    }
    renderer_.render(frame, out_);
    frame_ = frame;
    haveFrame_ = true;
    trimLocked();
}

void ClientTerminal::resize(int rows, int cols) {
    MutexLock lock(m_);
    rows_ = TerminalSide(rows);
    cols_ = TerminalSide(cols);
    renderer_.resize(rows_, cols_);
}

void ClientTerminal::bell() {
    MutexLock lock(m_);
    out_ += '\a';
}

void ClientTerminal::turn(const std::string& title, bool yours) {
    MutexLock lock(m_);
    if (yours) out_ += '\a';
    if (!takesTitle_ || title == title_) return;
    // The terminal's own title is kept on its stack, given back at the end.
    if (title_.empty()) out_ += "\x1b[22;2t";
    title_.clear();
    for (const char c : title)
        if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127) title_ += c;
    titleLocked();
}

void ClientTerminal::titleLocked() {
    if (title_.empty()) return;
    out_ += "\x1b]2;";
    out_ += title_;
    out_ += "\x1b\\";
}

void ClientTerminal::farewell(std::string_view line) {
    MutexLock lock(m_);
    giveBackLocked();
    // Several lines (a game's account) each end where a terminal's line does.
    for (const char c : line) {
        if (c == '\n') out_ += '\r';
        out_ += c;
    }
    out_ += "\r\n";
}

void ClientTerminal::giveBack() {
    MutexLock lock(m_);
    giveBackLocked();
}

void ClientTerminal::giveBackLocked() {
    if (givenBack_) return;
    givenBack_ = true;
    out_ += kTerminalLeave;
    if (!title_.empty()) out_ += "\x1b[23;2t";
}

std::string ClientTerminal::takeOutput() {
    MutexLock lock(m_);
    std::string taken;
    taken.swap(out_);
    return taken;
}

void ClientTerminal::trimLocked() {
    if (out_.size() <= kMaxPendingOutput) return;
    // The client is far behind: what it has not taken is given up for the
    // latest frame drawn whole.
    out_.clear();
    titleLocked();
    renderer_.invalidate();
    if (haveFrame_) renderer_.render(frame_, out_);
}

}  // namespace quandril::server
