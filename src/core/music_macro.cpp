#include "core/music_macro.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

namespace quandril {

namespace {

// The language's defaults: 120 quarter notes a minute, quarter notes,
// the octave above middle C, and notes that sound seven eighths of their
// length (so that repeated notes stay apart).
constexpr int kDefaultTempo = 120;
constexpr int kDefaultLength = 4;
constexpr int kDefaultOctave = 4;
constexpr float kNormal = 0.875f;
constexpr float kLegato = 1.0f;
constexpr float kStaccato = 0.75f;

constexpr int kMinOctave = 0;
constexpr int kMaxOctave = 6;
constexpr int kMinLength = 1;
constexpr int kMaxLength = 64;
constexpr int kMinTempo = 32;
constexpr int kMaxTempo = 255;
constexpr int kMaxNoteNumber = 84;

// Digits beyond this only mean "too large"; stop there so nothing overflows.
constexpr int kNumberCap = 100000;

// Semitones above C of the letters a to g.
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

struct Player {
    int tempo = kDefaultTempo;
    int length = kDefaultLength;
    int octave = kDefaultOctave;
    float articulation = kNormal;
};

class Reader {
public:
    // Blanks are dropped up front: the language ignores them everywhere.
    explicit Reader(std::string_view text) {
        for (char c : text) {
            if (!std::isspace(static_cast<unsigned char>(c))) {
                text_.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            }
        }
    }
    bool Done() const { return pos_ >= text_.size(); }
    char Peek() const { return Done() ? '\0' : text_[pos_]; }
    char Next() { return Done() ? '\0' : text_[pos_++]; }
    bool Accept(char c) {
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }
    std::optional<int> Number() {
        if (!std::isdigit(static_cast<unsigned char>(Peek()))) return std::nullopt;
        int value = 0;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = std::min(kNumberCap, value * 10 + (Next() - '0'));
        }
        return value;
    }
    int Dots() {
        int dots = 0;
        while (Accept('.')) ++dots;
        return dots;
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
};

bool InRange(std::optional<int> n, int lo, int hi) { return n && *n >= lo && *n <= hi; }

// One dot makes a note half as long again, each further dot adds half of
// what the one before added.
float LengthSeconds(const Player& p, int length, int dots) {
    float seconds = 240.0f / static_cast<float>(p.tempo * length);
    float extra = seconds * 0.5f;
    for (int i = 0; i < dots; ++i) {
        seconds += extra;
        extra *= 0.5f;
    }
    return seconds;
}

void AddNote(std::vector<Note>& notes, const Player& p, float hertz, int length, int dots) {
    const float seconds = LengthSeconds(p, length, dots);
    notes.push_back({hertz, seconds, hertz > 0.0f ? seconds * p.articulation : 0.0f});
}

// A letter, its sharp or flat, its own length and its dots.
void ReadLetterNote(Reader& r, char letter, const Player& p, std::vector<Note>& notes) {
    int semitone = kLetterSemitone[static_cast<std::size_t>(letter - 'a')];
    if (r.Accept('-')) {
        --semitone;
    } else if (r.Accept('#') || r.Accept('+')) {
        ++semitone;
    }
    const std::optional<int> own = r.Number();
    const int length = InRange(own, kMinLength, kMaxLength) ? *own : p.length;
    AddNote(notes, p, NoteHertz(p.octave, semitone), length, r.Dots());
}

void ReadArticulation(Reader& r, Player& p) {
    switch (r.Peek()) {
        case 'n': p.articulation = kNormal; break;
        case 'l': p.articulation = kLegato; break;
        case 's': p.articulation = kStaccato; break;
        case 'f':  // foreground is how every tune plays: the caller waits
        case 'b': break;
        default: return;  // a lone "m": leave the next letter to be read
    }
    r.Next();
}

}  // namespace

float NoteHertz(int octave, int semitone) {
    const int fromA = (octave - 3) * 12 + semitone - 9;
    return 440.0f * std::exp2(static_cast<float>(fromA) / 12.0f);
}

std::vector<Note> ParseMusic(std::string_view text) {
    std::vector<Note> notes;
    Player p;
    Reader r(text);
    while (!r.Done()) {
        const char c = r.Next();
        if (c >= 'a' && c <= 'g') {
            ReadLetterNote(r, c, p, notes);
        } else if (c == 'p') {
            const std::optional<int> n = r.Number();
            const int dots = r.Dots();
            if (InRange(n, kMinLength, kMaxLength)) AddNote(notes, p, 0.0f, *n, dots);
        } else if (c == 'n') {
            const std::optional<int> n = r.Number();
            const int dots = r.Dots();
            if (!InRange(n, 0, kMaxNoteNumber)) continue;
            const float hertz = *n == 0 ? 0.0f : NoteHertz((*n - 1) / 12, (*n - 1) % 12);
            AddNote(notes, p, hertz, p.length, dots);
        } else if (c == 'o') {
            const std::optional<int> n = r.Number();
            if (InRange(n, kMinOctave, kMaxOctave)) p.octave = *n;
        } else if (c == 'l') {
            const std::optional<int> n = r.Number();
            if (InRange(n, kMinLength, kMaxLength)) p.length = *n;
        } else if (c == 't') {
            const std::optional<int> n = r.Number();
            if (InRange(n, kMinTempo, kMaxTempo)) p.tempo = *n;
        } else if (c == '>') {
            p.octave = std::min(kMaxOctave, p.octave + 1);
        } else if (c == '<') {
            p.octave = std::max(kMinOctave, p.octave - 1);
        } else if (c == 'm') {
            ReadArticulation(r, p);
        }
        // Anything else is not ours to play: skip it.
    }
    return notes;
}

float TotalSeconds(const std::vector<Note>& notes) {
    float total = 0.0f;
    for (const Note& n : notes) total += n.seconds;
    return total;
}

}  // namespace quandril
