/*
 * Writes each read, poll and flush of a game as a line of text, parses such a text, and feeds the
 * answers back to a game. KeyRecorder wraps the real keyboard and passes finished lines to a
 * callback, to follow the lines from RecordingHeader. ParseRecording checks the whole text before
 * anything is replayed, so KeyReplayer can rely on times that never go back. KeyReplayer walks the
 * events in order through Next, which matches the kind asked for, waits on the replay clock and
 * watches the person's keyboard. Once it has handed over, every call goes straight to the live
 * keys.
 */
#include "platform/portable/key_recording.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/visible_text.h"

namespace quandril {

namespace {

// RecordingHeader writes this line, and StartsAsRecording and ParseRecording compare with it
// exactly, so changing it makes existing recordings unreadable.
constexpr const char* kVersionLine = "quandril recording 1";
// How often the person's keyboard is looked at while a replay waits.
constexpr std::int64_t kWatchMs = 25;
// A game has at most four traders.
constexpr int kMostPeople = 4;

// Takes the text only if the number uses all of it: "12x", " 12" and "+12" fail, and so does a
// number too large for T. A minus is accepted only when T is signed.
template <typename T>
bool Whole(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && stop == end && !text.empty();
}

// The fields of a line, split at single blanks.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = line.find(' ', start);
        // At the last field blank is npos, and substr cuts the huge count to what is left. Even an
        // empty line gives one empty field, so f[0] always exists for the parser.
        out.push_back(line.substr(start, blank - start));
        if (blank == std::string::npos) return out;
        start = blank + 1;
    }
}

// A line of the file as it may be shown: printable ASCII, not too long.
std::string Shown(const std::string& line) {
    std::string out;
    for (const char c : line.substr(0, 40)) out += (c >= 32 && c < 127) ? c : '?';
    return line.size() > 40 ? out + "..." : out;
}

}  // namespace

std::uint64_t ReferenceChecksum(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        // Through unsigned char, since a negative char would be sign-extended and change the upper
        // bits of h too.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string ChecksumText(std::uint64_t checksum) {
    // Sixteen digits and the terminating zero. The padding with zeros matters: ParseRecording
    // refuses a checksum of any other length.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(checksum));
    return buf;
}

std::string RecordingHeader(std::uint64_t seed, std::uint64_t reference, const std::vector<ComputerLevel>& computers,
                            char colour, std::optional<int> people) {
    std::string out = std::string(kVersionLine) + "\nseed " + std::to_string(seed) + "\nreference " +
                      ChecksumText(reference) + "\ncomputer " + ComputerLevelsText(computers) + "\ncolour " +
                      (colour ? std::string(1, colour) : "asked") + "\n";
    if (people) out.append("people ").append(std::to_string(*people)).append("\n");
    return out;
}

bool StartsAsRecording(std::string_view start) {
    // The line end is part of the comparison, so a first line that merely begins the same, such as
    // one ending in 10, does not match. A shorter start does not match either.
    const std::string line = std::string(kVersionLine) + "\n";
    return start.substr(0, line.size()) == line;
}

std::optional<Recording> ParseRecording(const std::string& text, std::string& problem) {
    Recording rec;
    std::size_t pos = 0;
    int line = 0;
    // Time of the latest event. Starting at 0 it also refuses a negative first time, and a first
    // event more than a day after the start.
    std::int64_t last = 0;
    auto fail = [&](const std::string& what) {
        problem = "line " + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    // The header, in its order.
    const char* const kHeader[] = {"version", "seed", "reference", "computer", "colour"};
    while (pos < text.size()) {
        ++line;
        const std::size_t lf = text.find('\n', pos);
        // The recorder ends every line, so a missing end means lost bytes. Without this check "r
        // 1520 110" cut to "r 1520 11" would pass as a different key.
        if (lf == std::string::npos) return fail("the line is not ended: the file is cut short");
        const std::string row = text.substr(pos, lf - pos);
        pos = lf + 1;
        const std::vector<std::string> f = Fields(row);
        const int item = line - 1;
        if (item < 5) {
            const std::string bad = Quoted(Shown(row)) + " is not the " + kHeader[item] + " line";
            if (item == 0) {
                if (row != kVersionLine) return fail(Quoted(Shown(row)) + " is not \"" + kVersionLine + "\"");
            } else if (f.size() != 2 || f[0] != kHeader[item]) {
                return fail(bad);
            } else if (item == 1) {
                if (!Whole(f[1], rec.seed)) return fail(bad);
            } else if (item == 2) {
                if (f[1].size() != 16 || f[1].find_first_not_of("0123456789abcdef") != std::string::npos) return fail(bad);
                // The check above leaves exactly 16 hexadecimal digits, which always fit 64 bits,
                // so the result needs no test.
                std::from_chars(f[1].data(), f[1].data() + 16, rec.reference, 16);
            } else if (item == 3) {
                // "0" for none, else what --computer takes.
                if (f[1] != "0") {
                    const auto levels = ParseComputerLevels(f[1]);
                    if (!levels) return fail(bad);
                    rec.computers = *levels;
                }
            } else if (f[1] == "Y" || f[1] == "N") {
                rec.colour = f[1][0];
            } else if (f[1] != "asked") {
                return fail(bad);
            }
            continue;
        }
        // Optional lines between the header and the first key; older files
        // have none.
        if (f[0] == "people" && rec.events.empty() && !rec.people) {
            int n = 0;
            if (f.size() != 2 || !Whole(f[1], n) || n < 1 || n > kMostPeople) return fail(Quoted(Shown(row)) + " is no people line");
            rec.people = n;
            continue;
        }
        // A second people line, or one after the first event, also gets here and is refused as no
        // key event.
        KeyEvent e;
        const bool kindOk = f[0] == "r" || f[0] == "p" || f[0] == "f";
        if (!kindOk || f.size() != (f[0] == "f" ? 2u : 3u) || !Whole(f[1], e.ms) || e.ms < last)
            return fail(Quoted(Shown(row)) + " is no key event in time order");
        if (e.ms - last > kMostRecordedGapMs) return fail(Quoted(Shown(row)) + " comes more than a day after the line before");
        e.kind = static_cast<KeyEvent::Kind>(f[0][0]);
        if (e.kind != KeyEvent::Flush) {
            // Only a poll may have found no key; a read returns when there is one.
            const int lowest = e.kind == KeyEvent::Poll ? kNoKey : 0;
            if (!Whole(f[2], e.key) || e.key < lowest || e.key > kPasteEnd) return fail(Quoted(Shown(row)) + " has no key code");
        }
        last = e.ms;
        rec.events.push_back(e);
    }
    if (line < 5) {
        line = std::max(line, 0) + 1;
        return fail("the file ends before its " + std::string(kHeader[line - 1]) + " line");
    }
    return rec;
}

KeyRecorder::KeyRecorder(Keys& inner, Clock& clock, std::function<void(const std::string&)> write)
    : inner_(inner), clock_(clock), write_(std::move(write)), start_(clock.nowMs()) {}

// A null key leaves out the third field, as the parser expects of a flush. Times count from the
// recorder's construction, so a read 1520 ms later that gave 110 becomes "r 1520 110".
void KeyRecorder::Event(char kind, const int* key) {
    std::string line(1, kind);
    line += ' ' + std::to_string(clock_.nowMs() - start_);
    if (key) line += ' ' + std::to_string(*key);
    write_(line + "\n");
}

int KeyRecorder::read() {
    // The time is taken after the key has come, not when the wait began, so a replay delivers the
    // key at the moment it was pressed.
    const int key = inner_.read();
    Event('r', &key);
    return key;
}

int KeyRecorder::poll() {
    const int key = inner_.poll();
    Event('p', &key);
    return key;
}

void KeyRecorder::flush() {
    inner_.flush();
    Event('f', nullptr);
}

namespace {
bool Faster(int key) { return key == '+' || key == '>'; }
bool Slower(int key) { return key == '-' || key == '<'; }
}  // namespace

// Doubles or halves, then holds to the bounds: 40 goes to 64, not 80, and 0.25 stays at 0.25 on
// '-'. A speed of 0 must stay, since doubling or halving means nothing there.
double SteeredSpeed(double speed, int key) {
    if (speed <= 0.0) return speed;
    if (Faster(key)) return std::min(speed * 2.0, kFastestSteeredSpeed);
    if (Slower(key)) return std::max(speed / 2.0, kSlowestSteeredSpeed);
    return speed;
}

bool SteersReplay(int key) { return Faster(key) || Slower(key); }

// The recording is kept by reference and Next returns pointers into its events, so it must outlive
// the replayer and stay unchanged.
KeyReplayer::KeyReplayer(const Recording& recording, Keys& live, Keys& watch, ReplayClock& clock,
                         std::function<void(double)> steered)
    : recording_(recording), live_(live), watch_(watch), clock_(clock), steered_(std::move(steered)) {}

void KeyReplayer::HandOver() {
    if (!replaying_) return;
    replaying_ = false;
    clock_.RealPace();
}

// Null means that the caller must ask the live keyboard, within the same call. An event of another
// kind counts like the end of the recording: the game has left the recorded course, and later
// answers would not fit its questions.
const KeyEvent* KeyReplayer::Next(KeyEvent::Kind kind) {
    if (!replaying_) return nullptr;
    if (next_ >= recording_.events.size() || recording_.events[next_].kind != kind) {
        // Only watched, the game goes no further than its recording.
        if (steered_) clock_.holdForever();
        HandOver();
        return nullptr;
    }
    const KeyEvent& e = recording_.events[next_];
    for (;;) {
        // The keyboard is looked at before the time, so a key counts even when the event is
        // already due. Each further key is taken in turn before any sleep.
        if (const int key = watch_.poll(); key != kNoKey) {
            if (!steered_) {  // the person takes over
                HandOver();
                return nullptr;
            }
            // Keys that change nothing, such as '+' at the upper bound, neither restart the
            // clock's reckoning nor reach steered_.
            if (const double speed = SteeredSpeed(clock_.speed(), key); speed != clock_.speed()) {
                clock_.Steer(speed);
                steered_(speed);
            }
            continue;
        }
        const std::int64_t now = clock_.nowMs();
        if (now >= e.ms) break;
        // Sleeps in slices so that a key is noticed within about 25 real ms: at speed 4 a slice is
        // 100 ms of this clock. At speed 0 Span gives 0 and time moves only by sleeping, so it
        // must jump straight to the event or the loop would never end.
        clock_.sleepUntilMs(clock_.instant() ? e.ms : std::min(e.ms, now + clock_.Span(kWatchMs)));
    }
    // Advances only once the event is really given out.
    ++next_;
    return &e;
}

int KeyReplayer::read() {
    if (const KeyEvent* e = Next(KeyEvent::Read)) return e->key;
    return live_.read();
}

int KeyReplayer::poll() {
    if (const KeyEvent* e = Next(KeyEvent::Poll)) return e->key;
    return live_.poll();
}

void KeyReplayer::flush() {
    // A recorded flush leaves the live keyboard alone; only after the handover does a flush reach
    // it.
    if (Next(KeyEvent::Flush)) return;
    live_.flush();
}

}  // namespace quandril
