#pragma once
// The music macro language of the tunes: text in, notes out. Pure code with
// no platform behind it, so every backend plays the same notes.
#include <string_view>
#include <vector>

namespace quandril {

// The length of a clock tick, the unit of a tone's duration.
inline constexpr float kClockTicksPerSecond = 18.2f;

struct Note {
    float hertz = 0.0f;            // 0 for a rest
    float seconds = 0.0f;          // the whole length of the note
    float soundingSeconds = 0.0f;  // the part that sounds; silence fills the rest
};

// Equal temperament with A above middle C at 440 Hz; octave 3 begins at
// middle C. Semitone 0 is C, 11 is B; others run into the next octaves.
float NoteHertz(int octave, int semitone);

// The notes and rests of a text. Letters are read in either case, blanks
// are ignored, and anything the player does not know is skipped.
std::vector<Note> ParseMusic(std::string_view text);

float TotalSeconds(const std::vector<Note>& notes);

}  // namespace quandril
