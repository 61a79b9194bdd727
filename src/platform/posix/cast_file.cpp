/*
 * Turns what the terminal shows into a cast: a JSON header, then one timed event line per write or
 * change of size. Open writes the header and registers the recorder in g_open, so that the
 * terminal's restore reaches End through EndOpenCast. Output and Resized stamp their events with
 * the monotonic time since construction. End writes the closing event at most once, from the
 * restore or the destructor, whichever comes first, and may run in a signal handler, so it formats
 * its line without the library.
 */
#include "platform/posix/cast_file.h"

#include <time.h>

#include <cstdio>
#include <ctime>

#include "platform/posix/after_restore.h"
#include "platform/posix/posix_files.h"

namespace quandril {

namespace {

constexpr std::string_view kHeaderStart = "{\"version\": 2,";
// The screen's bytes rely on writing into the last column moving no further.
constexpr std::string_view kNoAutowrap = "\x1b[?7l";

// How the game's exit leaves a terminal (the colours, autowrap and the
// cursor as they were), as a JSON string, for the viewer's terminal.
constexpr std::string_view kPutBackJson = "\"\\u001b[0m\\u001b[?7h\\u001b[?25h\"";

// The cast the terminal's restore ends, on every way out.
CastRecorder* volatile g_open = nullptr;

void EndOpenCast() {
    if (CastRecorder* cast = g_open) cast->End();
}

// The monotonic clock keeps event times in step when the system's date is changed; only the header
// carries the date.
timespec Now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

bool StartsAsCast(std::string_view start) { return start.substr(0, kHeaderStart.size()) == kHeaderStart; }
// The header alone puts nothing on the disk: the first screen does.
bool IsEvent(const std::string& line) { return !line.empty() && line[0] == '['; }

// The length of the well-formed UTF-8 character at s[i], or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    // A character cut off by the end of the text counts as none, which also keeps s[i + k] below
    // inside the text.
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        // Following bytes have the form 10xxxxxx: E2 82 AC gives 3, while E2 41 42 stops at 41 and
        // gives 0.
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    }
    return n;
}

}  // namespace

const RecordedKind kCast{"--cast", "a cast of a game (asciicast)", StartsAsCast, IsEvent};

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    // Each branch advances i by what it took, at least one byte, so the loop ends on any input.
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? Utf8Length(text, i) : 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // A byte of no character shows as the replacement character.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c < 0x80 ? c : 0xFFFD);
            out += buf;
            ++i;
        }
    }
    return out + "\"";
}

// Begins with kHeaderStart, the text StartsAsCast looks for, so the two must stay in step.
std::string CastHeader(int cols, int rows, std::int64_t unixSeconds) {
    return std::string(kHeaderStart) + " \"width\": " + std::to_string(cols) + ", \"height\": " + std::to_string(rows) +
           ", \"timestamp\": " + std::to_string(unixSeconds) + ", \"title\": \"Quandril\"}\n";
}

// The kind goes between the quotes unescaped, so it must be a plain character; only data passes
// through JsonString.
std::string CastEvent(double seconds, char kind, std::string_view data) {
    char time[32];
    std::snprintf(time, sizeof time, "%.6f", seconds);
    return std::string("[") + time + ", \"" + kind + "\", " + JsonString(data) + "]\n";
}

std::unique_ptr<CastRecorder> CastRecorder::Open(const std::string& path, int cols, int rows, std::string& error) {
    auto file = RecordingFile::Open(path, error, kCast);
    if (!file) return nullptr;
    std::unique_ptr<CastRecorder> cast(new CastRecorder(std::move(file)));
    cast->cols_ = cols;
    cast->rows_ = rows;
    cast->file_->Write(CastHeader(cols, rows, static_cast<std::int64_t>(std::time(nullptr))));
    // Held so that no handler runs between setting g_open and registering EndOpenCast.
    const TerminationDeferred held;
    g_open = cast.get();
    AtRestore(EndOpenCast);
    return cast;
}

CastRecorder::CastRecorder(std::unique_ptr<RecordingFile> file) : file_(std::move(file)), start_(Now()) {}

CastRecorder::~CastRecorder() {
    // The signals stay held until g_open is cleared, so no handler finds a recorder whose file_ is
    // being destroyed. End must come first, while the file is still there.
    const TerminationDeferred held;
    End();
    if (g_open == this) {
        g_open = nullptr;
        AtRestore(nullptr);
    }
}

CastRecorder::Elapsed CastRecorder::Since() const {
    const timespec now = Now();
    // Counted in nanoseconds as a whole, as the tv_nsec difference alone may be negative: from 1.9
    // s to 3.1 s is 2 s less 0.8 s, which Since returns as 1 second and 200000 micros.
    long long ns = (static_cast<long long>(now.tv_sec) - start_.tv_sec) * 1'000'000'000LL + (now.tv_nsec - start_.tv_nsec);
    if (ns < 0) ns = 0;
    return {ns / 1'000'000'000LL, static_cast<long>(ns % 1'000'000'000LL / 1000)};
}

double CastRecorder::Seconds() const {
    const Elapsed e = Since();
    return static_cast<double>(e.seconds) + static_cast<double>(e.micros) / 1e6;
}

void CastRecorder::End() {
    if (ended_) return;
    // Set before anything is written, so that a handler interrupting this call, or the destructor
    // after the restore, adds no second closing event.
    ended_ = true;
    if (!begun_) return;  // nothing shown, nothing to put back
    // Formatted by hand, as CastEvent would: "%.6f" is not for a handler.
    const Elapsed e = Since();
    char digits[32];
    std::size_t at = sizeof digits;
    long micros = e.micros;
    // Filled from the back of digits, always six places, so leading zeros stay: 3 seconds and 45
    // micros become 3.000045.
    for (int i = 0; i < 6; ++i, micros /= 10) digits[--at] = static_cast<char>('0' + micros % 10);
    digits[--at] = '.';
    long long whole = e.seconds;
    do {
        digits[--at] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0 && at > 0);
    char line[96];
    std::size_t n = 0;
    for (std::string_view part : {std::string_view("["), std::string_view(digits + at, sizeof digits - at),
                                  std::string_view(", \"o\", "), kPutBackJson, std::string_view("]\n")}) {
        // Copied without a bounds check: the fixed parts take 42 characters and digits at most 32,
        // within the 96 of line. A longer kPutBackJson must be counted against that.
        for (const char c : part) line[n++] = c;
    }
    file_->WriteFromHandler(std::string_view(line, n));
}

void CastRecorder::Output(std::string_view bytes) {
    if (bytes.empty() || ended_) return;
    if (!begun_) {
        // The first event also turns autowrap off for the player's terminal, and begun_ tells End
        // that there is something to put back.
        begun_ = true;
        file_->Write(CastEvent(Seconds(), 'o', std::string(kNoAutowrap) + std::string(bytes)));
        return;
    }
    file_->Write(CastEvent(Seconds(), 'o', bytes));
}

void CastRecorder::Resized(int cols, int rows) {
    // The size starts as the header's, so a report of an unchanged size adds no event.
    if (cols == cols_ && rows == rows_) return;
    cols_ = cols;
    rows_ = rows;
    file_->Write(CastEvent(Seconds(), 'r', std::to_string(cols) + "x" + std::to_string(rows)));
}

}  // namespace quandril
