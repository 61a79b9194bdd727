#pragma once
// The small interfaces between the game and the world. Each has a real
// implementation in platform/ and a headless one for tests and the simulator.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace quandril {

constexpr int kRows = 25;
constexpr int kCols = 40;

// One screen cell: a code page 437 code and its colours (PC palette numbers).
struct Cell {
    std::uint8_t ch = 32;
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    std::uint8_t unused = 0;  // keeps a cell one 32-bit word: runs of cells are written a word at a time
    bool operator==(const Cell&) const = default;
};

// What the display shows: 25 x 40 cells, the border colour and the cursor.
struct Frame {
    std::array<Cell, kRows * kCols> cells{};
    std::uint8_t border = 0;
    int cursorRow = 1;  // 1-based
    int cursorCol = 1;  // 1-based
    bool cursorVisible = false;

    Cell& at(int row, int col) { return cells[static_cast<std::size_t>((row - 1) * kCols + (col - 1))]; }
    const Cell& at(int row, int col) const {
        return cells[static_cast<std::size_t>((row - 1) * kCols + (col - 1))];
    }
    bool operator==(const Frame&) const = default;
};

class Display {
public:
    virtual ~Display() = default;
    // Show this frame. Called before every wait, never per character.
    virtual void present(const Frame& frame) = 0;
};

// Key codes: 0-255 are characters (code page 437); Backspace arrives as 8
// and Enter as 13. A key without a character (cursor keys, function keys)
// is kNonCharKey. A pasted text comes between kPasteStart and kPasteEnd.
// kNoKey means nothing is waiting.
constexpr int kNoKey = -1;
constexpr int kNonCharKey = 256;
constexpr int kPasteStart = 257;
constexpr int kPasteEnd = 258;

// Type-ahead is of two kinds. Keys that arrive while a read waits, up to
// the moment it returns (a burst typed at once, a line pasted without paste
// markers, keys bunched in one packet), were pressed for the game's question:
// they are kept for the reads that follow. Keys that arrive at any other
// time came while the game was busy (writing a screen, the ticker, an echo):
// flush discards those. A poll never waits, so what it finds is of the
// second kind.
class Keys {
public:
    virtual ~Keys() = default;
    virtual int read() = 0;   // blocks until a key is there
    virtual int poll() = 0;   // never waits; kNoKey when nothing is waiting
    // Discards the type-ahead that came while the game was busy; keys kept
    // by a read that waited stay, in order. A paste it cuts short is dropped
    // whole, its end marker too, also where the rest of it is still to come.
    virtual void flush() = 0;
};

class Speaker {
public:
    virtual ~Speaker() = default;
    // A square-wave tone; a clock tick is 1/18.2 second. Returns at once
    // and the tone plays for its own length.
    virtual void tone(float hertz, float ticks) = 0;
    // A text of the music macro language, played to its end.
    virtual void music(const std::string& text) = 0;
};

class Random {
public:
    virtual ~Random() = default;
    virtual float draw() = 0;  // uniform in [0, 1)
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() = 0;                 // monotonic
    virtual void sleepUntilMs(std::int64_t when) = 0; // sleeps, never spins
    // Blocks for good without reading a key and without using the processor.
    // Only a signal from outside ends the program.
    [[noreturn]] virtual void holdForever() = 0;
};

// A failing file operation. The driver hands it to the armed handler.
struct FileFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Files {
public:
    virtual ~Files() = default;
    // A file of the working directory; nullopt when it cannot be read.
    virtual std::optional<std::string> read(const std::string& name) = 0;
    // Reference data: the working directory first, then the copy that ships
    // with the program. Sets where to the path it read (or tried last).
    virtual std::optional<std::string> readShipped(const std::string& name, std::string& where) = 0;
    // Replaces a working-directory file as a whole; throws FileFailure.
    // A failure leaves any earlier file intact.
    virtual void writeReplacing(const std::string& name, const std::string& bytes) = 0;
};

struct Platform {
    Display& display;
    Keys& keys;
    Speaker& speaker;
    Random& random;
    Clock& clock;
    Files& files;
};

}  // namespace quandril
