#pragma once
// The Display port on a real terminal: frames go through the renderer, and
// a resize or a resume brings a full redraw of the latest frame. Keys typed
// while the window is too small for the screen (the renderer shows its
// notice instead) are thrown away: the player cannot see what they answer.
#include <functional>
#include <string>

#include "core/ports.h"
#include "platform/posix/cast_file.h"
#include "platform/terminal/posix_terminal.h"
#include "platform/terminal/terminal_renderer.h"

namespace quandril {

class TerminalDisplay final : public Display {
public:
    TerminalDisplay(PosixTerminal& terminal, RenderOptions options);
    void present(const Frame& frame) override;
    // What to show around the screen: asked at every present and redraw,
    // with the terminal's size in cells.
    void setSurround(std::function<Surround(TerminalSize)> source) { surround_ = std::move(source); }
    // Every byte the screen is sent, and every change of size, also go to
    // cast (--cast); null for none.
    void castTo(CastRecorder* cast) { cast_ = cast; }

private:
    void apply(const TerminalEvents& events);
    void redraw(const TerminalEvents& events);
    void sized(TerminalSize size);
    void surround();
    void send();

    PosixTerminal& terminal_;
    TerminalRenderer renderer_;
    std::function<Surround(TerminalSize)> surround_;
    CastRecorder* cast_ = nullptr;
    TerminalSize size_{};
    std::string out_;
    bool tooSmall_ = false;
};

}  // namespace quandril
