#pragma once
// The file a game is recorded into (--record). It never takes the place of
// a file that is not a recording (a saved game given by mistake), never
// follows a symbolic link, and puts nothing on the disk before the game has
// read its first key: until then the lines wait in memory, so that a game
// that never starts leaves an earlier recording as it was. At the first key
// they go into a temporary file beside it, renamed into place; the rest is
// appended a line at a time. A disk too full for the first lines leaves the
// earlier recording as it was; one that fills later cuts no line: the file
// ends with the last whole one. Either is said after the game.
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace quandril {

// What a file of recorded play is, for the rules above: a recording of
// keys, or a cast of what the screen showed (--cast).
struct RecordedKind {
    std::string_view option;                      // "--record", to name in a refusal
    std::string_view what;                        // "a recording of a game"
    bool (*startsAs)(std::string_view start);     // whether a file's first bytes are one
    bool (*placeAt)(const std::string& line);     // the line that puts the file on the disk
};
extern const RecordedKind kKeyRecording;

class RecordingFile {
public:
    // nullptr with the reason (naming the file) when path may not be
    // written: a symbolic link, something else than a regular file, a file
    // that is no recording of this kind, a directory that is not there.
    static std::unique_ptr<RecordingFile> Open(const std::string& path, std::string& error,
                                               const RecordedKind& kind = kKeyRecording);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // One line with its end. A full disk ends the recording, not the game.
    void Write(const std::string& line);
    // The same from a signal handler, once the file is placed: nothing
    // before. Async-signal-safe.
    void WriteFromHandler(std::string_view line);
    // Whether the file is on the disk yet.
    bool placed() const { return fd_ >= 0; }

private:
    RecordingFile(std::string path, bool replaces, const RecordedKind& kind);
    void Place();
    static bool WriteAll(int fd, std::string_view bytes);
    void AppendLine(std::string_view line);

    std::string path_;
    bool replaces_;         // an earlier recording is there
    const RecordedKind& kind_;
    std::string waiting_;   // the lines before the first key
    std::string writtenTo_;  // the file's name as a message shows it
    int fd_ = -1;
    off_t whole_ = 0;       // the bytes of the whole lines written
    bool failed_ = false;
};

// Whether a recording's line is a read or a poll that found a key.
bool RecordedAKey(const std::string& line);

}  // namespace quandril
