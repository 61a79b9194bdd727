#pragma once
// The ports in a browser: a canvas screen, the page's keyboard, Web Audio,
// the page's clock, random source and storage. Built only for the web.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ports.h"
#include "platform/portable/score_table.h"
#include "platform/portable/surround.h"

namespace quandril {

// Code page 437 code of a key from the page (see web_host.h); Enter and
// Backspace stay 13 and 8, a character without a code is no character.
int GameKeyFromHost(int hostKey);

class WebDisplay final : public Display {
public:
    WebDisplay();  // hands the glyph table to the page
    void present(const Frame& frame) override;

private:
    Frame presented_{};
    bool havePresented_ = false;
};

// Hands the page the companion panel's rows (each cols cells wide).
void PresentPanel(const std::vector<CellRow>& rows, int cols);

class WebKeys final : public Keys {
public:
    int read() override;
    int poll() override;
    void flush() override;

private:
    std::int64_t lastYieldMs_ = 0;
};

class WebSpeaker final : public Speaker {
public:
    void tone(float hertz, float ticks) override;
    void music(const std::string& text) override;
};

class WebClock final : public Clock {
public:
    std::int64_t nowMs() override;
    void sleepUntilMs(std::int64_t when) override;
    [[noreturn]] void holdForever() override;
};

// QUANSAVE.DAT and any other working file live in the page's storage; the
// reference data is shipped inside the build, and a copy in the storage
// comes first, as one in the working directory does on the desktop.
class WebFiles final : public Files {
public:
    std::optional<std::string> read(const std::string& name) override;
    std::optional<std::string> readShipped(const std::string& name, std::string& where) override;
    void writeReplacing(const std::string& name, const std::string& bytes) override;
};

// The hall of fame in the page's storage, the same text as on the desktop;
// the page shows it beside the screen. A damaged table is kept as
// "scores.bad" and a fresh one started.
class WebScores final : public ScoreKeeper {
public:
    explicit WebScores(Files& files) : files_(files) {}
    std::string Record(const std::vector<ScoreEntry>& results) override;

private:
    Files& files_;
};

// Where the build places the shipped copy of a file.
std::string ShippedPath(const std::string& name);

}  // namespace quandril
