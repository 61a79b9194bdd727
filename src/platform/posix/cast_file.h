#pragma once
// The game as the terminal shows it, for sharing (--cast): the asciicast v2
// format that terminal players read, a JSON header line (width, height,
// start time) and one line per write of the screen, [seconds, "o", bytes],
// and [seconds, "r", "COLSxROWS"] when the terminal changes size. The file
// is kept as a recording is (platform/posix/recording_file.h): it takes
// the place of no other kind of file and follows no symbolic link.
#include <chrono>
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

    // Bytes just written to the terminal.
    void Output(std::string_view bytes);
    void Resized(int cols, int rows);

private:
    explicit CastRecorder(std::unique_ptr<RecordingFile> file) : file_(std::move(file)) {}
    double Seconds() const;

    std::unique_ptr<RecordingFile> file_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int cols_ = 0, rows_ = 0;
    bool begun_ = false;  // the first screen is written
};

}  // namespace quandril
