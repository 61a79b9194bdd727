#pragma once
// What a hangup (the terminal closed) or SIGTERM keeps of a game: the file
// a save at the game's last continue/save prompt would have written, so
// that "continue a saved game" at the next start resumes it. A saved game
// there that this run neither loaded nor wrote (another game's) is kept
// under the first free name of FILE.1, FILE.2, ... first, never replaced.
// The signal handlers write it with system calls only.
#include <string>

namespace quandril {

// Once, before the game: the saved game's path.
void SetHangupSaveTarget(const std::string& path);
// The file to write on a hangup from now on; "" for nothing (before the
// first prompt, and once the game goes to its final evaluation).
void KeepOnHangup(const std::string& bytes);
// A file this run has just read or written there: the saved game at path
// is this run's own, and may be replaced.
void NoteOwnFile(const std::string& path);
// Writes what is kept, once. Async-signal-safe: for the handlers of the
// signals that end the program, and for a terminal that went away.
void WriteHangupSave();

}  // namespace quandril
