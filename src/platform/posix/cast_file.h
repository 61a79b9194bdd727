#pragma once
// The game as the terminal shows it, for sharing (--cast): the asciicast v2
// format that terminal players read, a JSON header line (width, height,
// start time) and one line per write of the screen, [seconds, "o", bytes],
// and [seconds, "r", "COLSxROWS"] when the terminal changes size. The file
// is kept as a recording is (platform/posix/recording_file.h): it takes
// the place of no other kind of file and follows no symbolic link.
#include <time.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posix/recording_file.h"

namespace quandril {

extern const RecordedKind kCast;

// A text as a JSON string, quotes and all: UTF-8 kept, control bytes and
// bytes of no UTF-8 character escaped.
std::string JsonString(std::string_view text);
std::string CastHeader(int cols, int rows, std::int64_t unixSeconds);
// One event line: seconds since the start, the kind ('o', 'r') and its data.
std::string CastEvent(double seconds, char kind, std::string_view data);

class CastRecorder {
public:
    // nullptr with the reason when path may not be written.
    static std::unique_ptr<CastRecorder> Open(const std::string& path, int cols, int rows, std::string& error);

    ~CastRecorder();
    CastRecorder(const CastRecorder&) = delete;
    CastRecorder& operator=(const CastRecorder&) = delete;

    // Bytes just written to the terminal.
    void Output(std::string_view bytes);
    void Resized(int cols, int rows);
    // The last event: the terminal put back as the game's exit puts it
    // (colours, line wrap, the cursor shown), so that the player's terminal
    // is left usable. The terminal's restore calls it on every way out, and
    // so does the end of the recorder; nothing is recorded after.
    // Async-signal-safe.
    void End();

private:
    explicit CastRecorder(std::unique_ptr<RecordingFile> file);
    struct Elapsed {
        long long seconds;
        long micros;
    };
    Elapsed Since() const;
    double Seconds() const;

    std::unique_ptr<RecordingFile> file_;
    timespec start_;  // CLOCK_MONOTONIC, which a handler may read
    int cols_ = 0, rows_ = 0;
    bool begun_ = false;  // the first screen is written
    volatile bool ended_ = false;
};

}  // namespace quandril
