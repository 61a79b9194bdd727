#pragma once
// What the page provides to the web build (web/host_library.js forwards each
// call to the page's host object). Only the web platform calls these.
#include <cstdint>

extern "C" {

// The Unicode character of every code page 437 code, 256 entries.
void quandril_host_glyphs(const std::uint32_t* codepoints);
// A frame: per cell its code, foreground and background (3 bytes a cell,
// row by row), then the border colour and the cursor (1-based).
void quandril_host_present(const std::uint8_t* cells, int cellCount, int border, int cursorRow,
                           int cursorCol, int cursorVisible);

// Blocks (the page runs on) until a key arrives. A key is a Unicode code
// point, 13 for Enter, 8 for Backspace, kHostNoCharacter, or one of the
// marks around a text that arrived at once (kHostPasteStart, kHostPasteEnd).
int quandril_host_read_key();
// The next waiting key, or -1.
int quandril_host_poll_key();
// Discards the keys that came while the game ran; those that came while a
// read waited, up to its return, stay for the reads that follow.
void quandril_host_flush_keys();

// The companion panel beside the screen: rows x cols cells, 3 bytes a
// cell as in a frame. Sent when it changes.
void quandril_host_panel(const std::uint8_t* cells, int rows, int cols);

// Square waves through Web Audio. A tone returns at once; a tune is queued
// and the call returns how many seconds remain until its last note ends.
void quandril_host_tone(float hertz, float seconds);
float quandril_host_play_notes(const float* notes, int noteCount);  // hertz, seconds, sounding

// 32 bits from the browser's random source (or the page's fixed seed).
std::uint32_t quandril_host_seed_word();

// The page's storage. read: a malloc'd copy and its length, or null when
// there is none. write: 1 when stored, 0 when the browser refused.
std::uint8_t* quandril_host_storage_read(const char* name, int* length);
int quandril_host_storage_write(const char* name, const std::uint8_t* bytes, int length);

// Computer traders the page asks for (?computer=N): 0 to 3.
// The page's ?computer= text, malloc'ed: the caller frees it.
char* quandril_host_computer_traders();

// How many times faster the game runs (?speed=X); 1 without it.
double quandril_host_speed();

// The game cannot run: shows the reason on the page.
void quandril_host_failure(const char* message);
}

namespace quandril {
// A key that carries no character (cursor keys, function keys, Escape...).
inline constexpr int kHostNoCharacter = -2;
// A word tapped on the page's keys, or a word from a phone's keyboard,
// comes between these, as a terminal's paste does.
inline constexpr int kHostPasteStart = -3;
inline constexpr int kHostPasteEnd = -4;
}  // namespace quandril
