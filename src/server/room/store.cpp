/*
 * Keeps the games of the server as files in one directory, each named by its game's code and a
 * suffix. Which files exist is the state: a save with seats and no results is a game to resume,
 * while a results file means the game is over, whatever else is there. A game moves on by writing
 * its next file before it removes the last, so a kill at any step leaves a state that a later pass
 * (Tidy, RecordPending) can finish. GameRecord writes a game's key record beside them, tied to
 * each save by a mark, so that a resumed game can cut its record back to the save it starts from.
 * Messages that carry a file name go through WithoutCode before they leave.
 */
#include "server/room/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <sstream>

#include "data/save_file_format.h"
#include "platform/portable/key_recording.h"
#include "platform/posix/posix_files.h"
#include "rules/game_state.h"
#include "server/room/game_code.h"

namespace quandril::server {

namespace {

// Version 1 had no number line, version 2 no watch line and no seat lines;
// both are still read.
constexpr std::string_view kSeatsHeader1 = "quandril-server seats 1";
constexpr std::string_view kSeatsHeader2 = "quandril-server seats 2";
constexpr std::string_view kSeatsHeader = "quandril-server seats 3";
constexpr std::string_view kWatchPrefix = "watch ";
// These characters are all in IsFingerprint's alphabet too, so ParseSeats must test for this
// prefix before it tries a fingerprint.
constexpr std::string_view kSeatLinePrefix = "line:";
constexpr std::string_view kNumberPrefix = "number ";
constexpr std::string_view kComputersPrefix = "computers ";
// "computers " and one digit, 0 to 3.
constexpr std::size_t kComputersLineLength = kComputersPrefix.size() + 1;
// Stands for a seat with an empty key. IsFingerprint takes no '-', so no fingerprint can be
// mistaken for it.
constexpr const char* kNoKey = "-";
constexpr const char* kLastNumberName = "last-number";
constexpr const char* kSetAsideSuffix = ".bad";
// Numbers of the log fit six digits and any int.
constexpr int kMostNumber = 999999999;
constexpr std::time_t kSecondsADay = 24 * 60 * 60;
// The marks file: this line, then one line a save, "LENGTH CHECKSUM": the
// record's length in bytes when the save was made, and the save's checksum.
constexpr std::string_view kMarksHeader = "quandril-server record marks 1";

// Ties a place in the record to one save. The checksum finds the mark again from the save's bytes;
// the length says where to cut the record.
struct RecordMark {
    std::uint64_t length = 0;
    std::string save;  // the checksum's text
};

// The marks of a marks file; nullopt when it is damaged, line says where.
std::optional<std::vector<RecordMark>> ParseMarks(const std::string& text, int& line) {
    std::istringstream in(text);
    std::string row;
    line = 1;
    if (!std::getline(in, row) || row != kMarksHeader) return std::nullopt;
    std::vector<RecordMark> marks;
    while (std::getline(in, row)) {
        ++line;
        // For "120 0123456789abcdef" the blank is at 3: the number must end exactly there, and the
        // 16 characters after it must be lower-case hex digits. "12x 0123456789abcdef" is refused
        // because the number stops one character early.
        const std::size_t blank = row.find(' ');
        RecordMark mark;
        if (blank == std::string::npos) return std::nullopt;
        const char* end = row.data() + blank;
        const auto [stop, ec] = std::from_chars(row.data(), end, mark.length);
        mark.save = row.substr(blank + 1);
        if (ec != std::errc() || stop != end || blank == 0 || mark.save.size() != 16 ||
            mark.save.find_first_not_of("0123456789abcdef") != std::string::npos)
            return std::nullopt;
        // Marks come in the order of the game: a record only grows.
        if (!marks.empty() && mark.length < marks.back().length) return std::nullopt;
        marks.push_back(mark);
    }
    // getline hands out a last row without its newline just like a whole one, so a file cut short
    // there shows only here.
    if (!text.empty() && text.back() != '\n') return std::nullopt;
    return marks;
}

// The one place that forms a mark's row, as ParseMarks reads it: length 120 gives "120 ", the
// checksum and a newline.
std::string MarkLine(std::uint64_t length, const std::string& save) {
    return std::to_string(length).append(" ").append(save).append("\n");
}

// Fingerprints are "SHA256:" and base64: nothing else is taken from a file.
bool IsFingerprint(const std::string& s) {
    if (s.empty() || s.size() > 128) return false;
    for (const char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
              c == '=' || c == ':'))
            return false;
    return true;
}

bool IsCode(const std::string& s) {
    // The text must come back from ParseLogin unchanged and as a request to join. This also
    // filters the file names Codes finds, so whatever ParseLogin reads differently is not taken
    // for a game.
    const Login login = ParseLogin(s);
    return login.ask == Ask::Join && login.code == s;
}

std::optional<int> ParseNumber(std::string_view text) {
    // Nine digits at most always fit an int. The first digit may not be 0, which refuses "0" and
    // "007"; "-5" gets through from_chars and falls to the test for n <= 0, and "12x" to the test
    // of where the number ended.
    if (text.empty() || text.size() > 9 || text[0] == '0') return std::nullopt;
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n <= 0) return std::nullopt;
    return n;
}

// The code in a message becomes stars: the message still says which kind
// of file and what went wrong, and gives nobody the way into the game.
std::string WithoutCode(std::string text, const std::string& code) {
    // An empty code would be found at every position and replaced by nothing, and the loop below
    // would never end.
    if (code.empty()) return text;
    for (std::size_t at = text.find(code); at != std::string::npos; at = text.find(code, at))
        text.replace(at, code.size(), std::string(code.size(), '*'));
    return text;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat looks at the name itself, so a link that leads nowhere still counts as there. Any
    // failure, not just a missing file, counts as absent.
    return ::lstat(path.c_str(), &st) == 0;
}

// A free name for a file set aside: NAME.bad, else NAME.bad.1 and on, so
// that no file set aside before is replaced.
std::string SetAsideName(const std::string& path) {
    std::string name = path + kSetAsideSuffix;
    for (int i = 1; Exists(name) && i < 1000; ++i) name = path + kSetAsideSuffix + "." + std::to_string(i);
    return name;
}

}  // namespace

// Takes the place of a fingerprint in a seat's key, for a seat that is bound by its own code.
// SeatCodeOf undoes it.
std::string SeatLineBinding(const std::string& seatCode) { return std::string(kSeatLinePrefix) + seatCode; }

std::string SeatCodeOf(const std::string& binding) {
    // A binding of another kind, or one shorter than the prefix, gives "", which callers can tell
    // from a seat code.
    if (binding.compare(0, kSeatLinePrefix.size(), kSeatLinePrefix) != 0) return "";
    return binding.substr(kSeatLinePrefix.size());
}

// The header follows from what the record holds: number 7 with a watch code gives version 3,
// number 7 alone version 2, and no number version 1, even with a watch code. ParseSeats takes
// "line:" seats under version 3 only, so a record with such seats needs both number and watch code
// to be read back.
std::string FormatSeats(const SeatRecord& seats) {
    // A record without a number or a watch code stays in the form that had none.
    const bool current = seats.number > 0 && !seats.watchCode.empty();
    std::string text = std::string(current ? kSeatsHeader : seats.number > 0 ? kSeatsHeader2 : kSeatsHeader1) + '\n';
    if (seats.number > 0) text += std::string(kNumberPrefix) + std::to_string(seats.number) + '\n';
    if (current) text += std::string(kWatchPrefix) + seats.watchCode + '\n';
    text += std::string(kComputersPrefix) + std::to_string(seats.computers) + '\n';
    for (const std::string& key : seats.keys) text += "seat " + (key.empty() ? std::string(kNoKey) : key) + '\n';
    return text;
}

// Reads the rows in the exact order FormatSeats writes them: header, number, watch code,
// computers, seats. One row that does not fit refuses the whole text, so a caller never gets half
// a record.
std::optional<SeatRecord> ParseSeats(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || (line != kSeatsHeader && line != kSeatsHeader2 && line != kSeatsHeader1))
        return std::nullopt;
    // Kept now, because line is used again for every row that follows.
    const bool current = line == kSeatsHeader;
    SeatRecord seats;
    if (line != kSeatsHeader1) {
        if (!std::getline(in, line) || line.compare(0, kNumberPrefix.size(), kNumberPrefix) != 0) return std::nullopt;
        const auto number = ParseNumber(std::string_view(line).substr(kNumberPrefix.size()));
        if (!number) return std::nullopt;
        seats.number = *number;
    }
    if (current) {
        if (!std::getline(in, line) || line.compare(0, kWatchPrefix.size(), kWatchPrefix) != 0) return std::nullopt;
        seats.watchCode = line.substr(kWatchPrefix.size());
        if (!IsCode(seats.watchCode)) return std::nullopt;
    }
    // The exact length makes the digit's index below valid, and it refuses "computers 12", which
    // would otherwise pass as 1.
    if (!std::getline(in, line) || line.size() != kComputersLineLength ||
        line.compare(0, kComputersPrefix.size(), kComputersPrefix) != 0)
        return std::nullopt;
    const char digit = line[kComputersPrefix.size()];
    if (digit < '0' || digit > '3') return std::nullopt;
    seats.computers = digit - '0';
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "seat ") != 0) return std::nullopt;
        const std::string key = line.substr(5);
        // An empty key is still added, since a key's position in the list is its seat.
        if (key == kNoKey) seats.keys.emplace_back();
        else if (key.compare(0, kSeatLinePrefix.size(), kSeatLinePrefix) == 0) {
            // Only version 3 knows seats bound by a code, so one under an older header means a
            // damaged file.
            if (!current || !IsCode(SeatCodeOf(key))) return std::nullopt;
            seats.keys.push_back(key);
        } else if (IsFingerprint(key)) seats.keys.push_back(key);
        else return std::nullopt;
    }
    // At least one person and at most four traders in all: two seats with three computers make
    // five and are refused.
    if (seats.keys.empty() || seats.keys.size() + static_cast<std::size_t>(seats.computers) > 4) return std::nullopt;
    return seats;
}

// Compares the two lists entry by entry, counting duplicates: an entry of the table answers for
// one result at most. With A once in the table and A twice in the results, one A is still to
// record.
std::vector<ScoreEntry> ResultsStillToRecord(const std::vector<ScoreEntry>& table,
                                             const std::vector<ScoreEntry>& results) {
    std::vector<bool> matched(table.size(), false);
    std::vector<ScoreEntry> rest;
    for (const ScoreEntry& r : results) {
        bool in = false;
        for (std::size_t i = 0; i < table.size() && !in; ++i)
            if (!matched[i] && table[i] == r) matched[i] = in = true;
        if (!in) rest.push_back(r);
    }
    return rest;
}

Store::Store(std::string gamesDir) : dir_(std::move(gamesDir)) {}

// Gives the codes of all files that end in the suffix, in whatever order the directory has them.
// The list is complete before it is returned, so callers may rename and remove files while they
// walk it. A directory that cannot be opened gives an empty list.
std::vector<std::string> Store::Codes(const std::string& suffix) const {
    std::vector<std::string> codes;
    DIR* d = ::opendir(dir_.c_str());
    if (!d) return codes;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // A name that is nothing but the suffix has no code, and a shorter one would make the
        // subtraction wrap.
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string code = name.substr(0, name.size() - suffix.size());
        if (IsCode(code)) codes.push_back(std::move(code));
    }
    ::closedir(d);
    return codes;
}

// An unlink or a rename is certain to outlast a power loss only once the directory itself is
// synced. This is done as far as possible: a failure is not reported.
void Store::SyncDir() const {
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Names a game in the log without its code. It reads the seats file, so it must be called before
// Forget removes that file.
std::string Store::NumberOf(const std::string& code) const {
    const auto text = ReadWholeFile(Path(SeatsName(code)));
    const auto seats = text ? ParseSeats(*text) : std::nullopt;
    if (seats && seats->number > 0) return "game " + std::to_string(seats->number);
    return "a game without a number";
}

// Gives the next number for the log. The file is read on the first call only; after that
// lastNumber_ is the truth, and the file follows it. The lock covers reading, counting and
// writing, so two new games cannot get the same number.
int Store::NewNumber(StoreProblem& problem) const {
    MutexLock lock(numberLock_);
    if (lastNumber_ < 0) {
        lastNumber_ = 0;
        if (const auto text = ReadWholeFile(Path(kLastNumberName))) {
            std::string_view digits(*text);
            if (!digits.empty() && digits.back() == '\n') digits.remove_suffix(1);
            // A file that does not parse leaves the 0 set above, and the kept games alone decide.
            // With 41 in the file and a kept game 57, the next number is 58.
            if (const auto n = ParseNumber(digits)) lastNumber_ = *n;
        }
        // A lost or damaged file must not give a kept game's number again.
        for (const auto& [code, seats] : Unfinished()) lastNumber_ = std::max(lastNumber_, seats.number);
    }
    lastNumber_ = lastNumber_ >= kMostNumber ? 1 : lastNumber_ + 1;
    try {
        PosixFiles(dir_, "").writeReplacing(kLastNumberName, std::to_string(lastNumber_) + '\n');
    } catch (const FileFailure& e) {
        // The number is still given out when it cannot be written: the caller gets both the number
        // and the problem.
        problem = std::string("the game's number cannot be kept: ") + e.what();
    }
    return lastNumber_;
}

void Store::WriteSeats(const std::string& code, const SeatRecord& seats) const {
    try {
        PosixFiles(dir_, "").writeReplacing(SeatsName(code), FormatSeats(seats));
    } catch (const FileFailure& e) {
        // The failure's text can name the file, and the file's name holds the code.
        throw FileFailure(WithoutCode(e.what(), code));
    }
}

std::map<std::string, SeatRecord> Store::Unfinished() const {
    std::map<std::string, SeatRecord> found;
    for (const std::string& code : Codes(".seats")) {
        if (Exists(Path(ResultsName(code)))) continue;  // finished; its results wait
        const auto text = ReadWholeFile(Path(SeatsName(code)));
        // Both files are needed to resume. Seats without a save, or seats that do not parse, are
        // passed over here and left for Tidy to deal with.
        if (!text || !Exists(Path(SaveName(code)))) continue;
        if (auto seats = ParseSeats(*text)) found.emplace(code, *seats);
    }
    return found;
}

// The results go last: a kill before that leaves them, and RecordPending takes the game up again.
// The key record is not touched, since a finished game's record outlives its other files;
// ExpireIfOld drops an unfinished one itself.
void Store::Forget(const std::string& code) const {
    ::unlink(Path(SaveName(code)).c_str());
    ::unlink(Path(SeatsName(code)).c_str());
    ::unlink(Path(ResultsName(code)).c_str());
    SyncDir();
}

void Store::ForgetNeverSaved(const std::string& code) const {
    // A save or results mean there is something to resume or to record, so nothing at all is
    // removed.
    if (Exists(Path(SaveName(code))) || Exists(Path(ResultsName(code)))) return;
    // Each unlink gets its own variable: joined in one || expression, the first that succeeds
    // would keep the others from running.
    const bool seats = ::unlink(Path(SeatsName(code)).c_str()) == 0;
    const bool record = ::unlink(Path(RecordName(code) + kRecordingSuffix).c_str()) == 0;
    const bool marks = ::unlink(Path(MarksName(code)).c_str()) == 0;
    if (seats || record || marks) SyncDir();
}

// Ends a game in steps that each leave something to go on from. Until the results are written the
// save stands, and the game can be resumed; once they are, Unfinished passes the game over even if
// its save is still there.
StoreProblem Store::Finish(const std::string& code, const std::vector<ScoreEntry>& results, ScoreKeeper& table) const {
    try {
        PosixFiles(dir_, "").writeReplacing(ResultsName(code), FormatScores(results));
    } catch (const FileFailure& e) {
        return "its results cannot be kept, and it waits in the store at its last quarter: " +
               WithoutCode(e.what(), code);
    }
    // From here on the game is finished in the store, whatever happens; its
    // seats stay with the results for the game's number.
    ::unlink(Path(SaveName(code)).c_str());
    SyncDir();
    // A kill after this and before Forget leaves results on disk that the table already has, which
    // is why RecordPending compares before it records.
    const std::string problem = table.Record(results);
    if (!problem.empty())
        return "its results wait in the store for the next start, as the hall of fame cannot take them: " +
               WithoutCode(problem, code);
    Forget(code);
    return "";
}

// Takes up what Finish could not complete. Each results file ends in one of three ways: set aside
// when unreadable, left for another try when the table refuses it, or forgotten once its entries
// are in the table.
std::vector<std::string> Store::RecordPending(ScoreKeeper& table,
                                              const std::optional<std::vector<ScoreEntry>>& tableNow) const {
    std::vector<std::string> lines;
    for (const std::string& code : Codes(".done")) {
        const auto text = ReadWholeFile(Path(ResultsName(code)));
        std::string problem;
        const auto results = text ? ParseScores(*text, problem) : std::nullopt;
        if (!results) {
            // Under its new name the file no longer ends in ".done", so later passes do not meet
            // it again.
            const std::string aside = SetAsideName(Path(ResultsName(code)));
            ::rename(Path(ResultsName(code)).c_str(), aside.c_str());
            lines.push_back(NumberOf(code) + ": its results cannot be read and are set aside as " +
                            WithoutCode(aside, code) + ": " + WithoutCode(problem, code));
            continue;
        }
        // Without a table to compare with, every result counts as still to record. When the table
        // holds two of a game's three results, only the third is recorded.
        const auto rest = ResultsStillToRecord(tableNow.value_or(std::vector<ScoreEntry>{}), *results);
        if (!rest.empty()) {
            problem = table.Record(rest);
            if (!problem.empty()) {
                lines.push_back(NumberOf(code) + ": its results still wait in the store: " + WithoutCode(problem, code));
                continue;
            }
        }
        // Taken before Forget, which removes the seats file the number comes from.
        const std::string name = NumberOf(code);
        Forget(code);
        lines.push_back(name + ": " +
                        (rest.empty() ? "its results were in the hall of fame already" : "its results are now in the hall of fame"));
    }
    SyncDir();
    return lines;
}

// The age is that of the save's last change. Exactly keepDays is still kept: with 30 days, 2592000
// seconds stay and 2592001 go. False also when there is no save to judge by.
bool Store::ExpireIfOld(const std::string& code, std::time_t now, int keepDays, std::string& logLine) const {
    struct stat st {};
    if (::stat(Path(SaveName(code)).c_str(), &st) != 0) return false;
    const std::time_t age = now - st.st_mtime;
    if (age <= static_cast<std::time_t>(keepDays) * kSecondsADay) return false;
    // The line is made first, while the seats file still holds the game's number.
    logLine = NumberOf(code) + ": expired, untouched for " + std::to_string(age / kSecondsADay) + " days";
    Forget(code);
    DropUnfinishedRecord(code);
    return true;
}

// Sorts out what an earlier run left behind. It takes seats without a save, and records without a
// game to resume, as leftovers, so it must not run while a game is being played in this directory:
// a game before its first save looks just the same.
std::vector<std::string> Store::Tidy(std::time_t now, int keepDays) const {
    std::vector<std::string> lines;
    int neverSaved = 0;
    for (const std::string& code : Codes(".seats")) {
        if (Exists(Path(ResultsName(code)))) continue;
        if (!Exists(Path(SaveName(code)))) {
            // Killed before its first save: nothing to resume.
            if (::unlink(Path(SeatsName(code)).c_str()) == 0) ++neverSaved;
            continue;
        }
        const auto seatsText = ReadWholeFile(Path(SeatsName(code)));
        const auto seats = seatsText ? ParseSeats(*seatsText) : std::nullopt;
        const auto save = ReadWholeFile(Path(SaveName(code)));
        std::string problem;
        GameState scratch;
        // The save is loaded in full into a scratch state, as the only proof that it can be
        // resumed. The first problem found is the one reported, a bad save before bad seats.
        if (!save) problem = "its save cannot be read";
        else if (!ReadSaveFile(*save, scratch, problem)) problem = "its save is damaged: " + problem;
        else if (!seats) problem = "its seats cannot be read";
        if (!problem.empty()) {
            const std::string name = seats && seats->number > 0 ? "game " + std::to_string(seats->number) : "a game";
            std::string aside;
            int err = 0;
            // Both files move together, since one without the other would look like a different
            // kind of leftover: seats alone like a game never saved, a save alone like one whose
            // seats could not be written.
            for (const std::string& file : {SaveName(code), SeatsName(code)}) {
                const std::string to = SetAsideName(Path(file));
                if (::rename(Path(file).c_str(), to.c_str()) == 0) aside += (aside.empty() ? "" : ", ") + WithoutCode(to, code);
                else err = errno;
            }
            if (aside.empty())
                lines.push_back(name + ": " + WithoutCode(problem, code) + "; it cannot be set aside either: " +
                                std::strerror(err));
            else
                lines.push_back(name + ": " + WithoutCode(problem, code) + "; set aside as " + aside +
                                ", and its traders are told so when they join");
            continue;
        }
        std::string line;
        if (ExpireIfOld(code, now, keepDays, line)) lines.push_back(line);
    }
    // A save without seats (their file could not be written) cannot be
    // resumed; it goes as any game does, once it is old.
    for (const std::string& code : Codes(".sav")) {
        std::string line;
        if (!Exists(Path(SeatsName(code))) && ExpireIfOld(code, now, keepDays, line)) lines.push_back(line);
    }
    if (neverSaved > 0)
        lines.push_back("removed the seats of " + std::to_string(neverSaved) +
                        (neverSaved == 1 ? " game" : " games") + " that ended before their first save");
    // A record still being written was cut off by the end of the last run.
    // It is carried on when its game resumes, from the mark of its save;
    // without marks, or without an unfinished game to resume, it never
    // would be, and goes (marks without a record go too).
    int cut = 0;
    for (const std::string& code : Codes(std::string(".rec") + kRecordingSuffix)) {
        // The passes above come first on purpose: a game they set aside or expired has no save
        // under its own name any more, so its record does not count as one to carry on.
        const bool resumes = Exists(Path(MarksName(code))) && Exists(Path(SaveName(code))) &&
                             Exists(Path(SeatsName(code))) && !Exists(Path(ResultsName(code)));
        if (!resumes && ::unlink(Path(RecordName(code) + kRecordingSuffix).c_str()) == 0) ++cut;
    }
    // Runs after the records are removed, so the marks of those just removed go in the same pass.
    for (const std::string& code : Codes(".rec.marks"))
        if (!Exists(Path(RecordName(code) + kRecordingSuffix))) ::unlink(Path(MarksName(code)).c_str());
    if (cut > 0)
        lines.push_back(std::string("removed the records of ")
                            .append(std::to_string(cut))
                            .append(cut == 1 ? " game" : " games")
                            .append(" cut off by the end of the last run"));
    if (std::string line = ExpireRecords(now, keepDays); !line.empty()) lines.push_back(line);
    SyncDir();
    return lines;
}

// Removes the record in progress and its marks; a kept record has another name and stays. Files
// that are not there are no error, and the directory is synced only when something went.
void Store::DropUnfinishedRecord(const std::string& code) const {
    const bool record = ::unlink(Path(RecordName(code) + kRecordingSuffix).c_str()) == 0;
    const bool marks = ::unlink(Path(MarksName(code)).c_str()) == 0;
    if (record || marks) SyncDir();
}

// Judges each finished record by its own last change, as its game's other files are normally gone
// by then. Codes compares the end of the name, so records still being written are not among these.
std::string Store::ExpireRecords(std::time_t now, int keepDays) const {
    int gone = 0;
    for (const std::string& code : Codes(".rec")) {
        struct stat st {};
        if (::stat(Path(RecordName(code)).c_str(), &st) != 0) continue;
        if (now - st.st_mtime <= static_cast<std::time_t>(keepDays) * kSecondsADay) continue;
        if (::unlink(Path(RecordName(code)).c_str()) == 0) ++gone;
    }
    if (gone == 0) return "";
    SyncDir();
    return std::string("removed the records of ")
        .append(std::to_string(gone))
        .append(gone == 1 ? " finished game" : " finished games")
        .append(" older than ")
        .append(std::to_string(keepDays))
        .append(" days");
}

GameRecord::GameRecord(const Store& store, std::string code) : store_(store), code_(std::move(code)) {
    const std::string path = store_.Path(store_.RecordName(code_) + Store::kRecordingSuffix);
    // Marks of an earlier record of this code would mark this one wrongly.
    ::unlink(store_.Path(store_.MarksName(code_)).c_str());
    // Starts empty whatever was there before, and gives access to the server's own user alone.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Nothing is thrown: the game plays on without a record, as Append, Mark and WriteMarks do
    // nothing without an open file, and Keep returns the problem.
    if (fd_ < 0) Fail("cannot be made", errno);
}

// Takes up the record of a resumed game. It finds the mark of the stored save, cuts the record
// there, loads the keys up to it into sofar_ and leaves the file ready for Append. Any step that
// fails ends in CannotCarryOn, and the game goes on without a record.
GameRecord::GameRecord(const Store& store, std::string code, CarryOn) : store_(store), code_(std::move(code)) {
    const std::string partName = store_.RecordName(code_) + Store::kRecordingSuffix;
    const std::string marksName = store_.MarksName(code_);
    const auto marksText = ReadWholeFile(store_.Path(marksName));
    if (!marksText) {
        // A game saved before records were carried on, or whose record
        // could not be written.
        CannotCarryOn(Exists(store_.Path(partName)) ? "its record has no marks" : "it has no record");
        return;
    }
    int line = 0;
    const auto marks = ParseMarks(*marksText, line);
    if (!marks) {
        CannotCarryOn(std::string("its record's marks, ").append(marksName).append(", are damaged at line ")
                          .append(std::to_string(line)));
        return;
    }
    const auto save = ReadWholeFile(store_.Path(store_.SaveName(code_)));
    // A save that cannot be read gives "", which no mark of 16 digits equals, so the search ends
    // without a match.
    const std::string saveSum = save ? ChecksumText(ReferenceChecksum(*save)) : "";
    // The last mark of the save the store holds: a kill between a mark and
    // its save leaves the save before it, and its mark.
    std::size_t at = marks->size();
    while (at > 0 && (*marks)[at - 1].save != saveSum) --at;
    if (at == 0) {
        CannotCarryOn(std::string("its record, ").append(partName).append(", has no mark for its save"));
        return;
    }
    // at is one past the matching mark. With marks for saves A, B and C and B in the store, at is
    // 2, the record is cut at B's length, and the marks of A and B are kept.
    const std::uint64_t mark = (*marks)[at - 1].length;
    fd_ = ::open(store_.Path(partName).c_str(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        CannotCarryOn(std::string("its record, ").append(partName).append(", cannot be read: ").append(std::strerror(errno)));
        return;
    }
    // A record shorter than its mark lacks keys that the save already contains, so it could not
    // replay to that save.
    if (static_cast<std::uint64_t>(st.st_size) < mark) {
        CannotCarryOn(std::string("its record, ").append(partName).append(", ends at byte ")
                          .append(std::to_string(st.st_size)).append(", before its save's mark at byte ")
                          .append(std::to_string(mark)));
        return;
    }
    // The keys after the save were lost with the play that was not saved.
    std::string text(mark, '\0');
    // pread may return less than asked, so it goes on from done until all bytes up to the mark are
    // there.
    std::size_t done = 0;
    while (done < mark) {
        const ssize_t n = ::pread(fd_, text.data() + done, mark - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            CannotCarryOn(std::string("its record, ").append(partName).append(", cannot be read: ")
                              .append(n < 0 ? std::strerror(errno) : "it ends early"));
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    // pread does not move the file's position, so it is set to the new end here; Append's next
    // write must land right after the last key kept.
    if (::ftruncate(fd_, static_cast<off_t>(mark)) != 0 || ::lseek(fd_, 0, SEEK_END) < 0) {
        CannotCarryOn(std::string("its record, ").append(partName).append(", cannot be cut back to its save: ")
                          .append(std::strerror(errno)));
        return;
    }
    std::string problem;
    sofar_ = ParseRecording(text, problem);
    if (!sofar_) {
        CannotCarryOn(std::string("its record, ").append(partName).append(", cannot be read: ").append(problem));
        return;
    }
    // Must equal the file's size from here on, since Mark notes it as the place of the next save.
    length_ = mark;
    // The marks past the cut belonged to the play that was lost.
    for (std::size_t i = 0; i < at; ++i) marks_ += MarkLine((*marks)[i].length, (*marks)[i].save);
    try {
        PosixFiles(store_.dir(), "").writeReplacing(marksName, std::string(kMarksHeader) + '\n' + marks_);
    } catch (const FileFailure& e) {
        CannotCarryOn(WithoutCode(e.what(), code_));
    }
}

// Gives up the record, not the game: it closes the file, drops what is on disk and keeps the
// reason in problem_. Clearing sofar_ matters when the last step fails, after the keys were
// already loaded.
void GameRecord::CannotCarryOn(std::string why) {
    sofar_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    problem_ = WithoutCode(std::move(why), code_);
    store_.DropUnfinishedRecord(code_);
}

// Closes without renaming or removing, so a game that stops unfinished leaves its record where a
// later run can carry it on.
GameRecord::~GameRecord() {
    if (fd_ >= 0) ::close(fd_);
}

// Ends the record for good. The error comes in as a number because close and unlink may change
// errno, and the first problem is kept, as later ones tend to follow from it.
void GameRecord::Fail(const std::string& what, int err) {
    if (problem_.empty()) problem_ = std::string("its record ").append(what).append(": ").append(std::strerror(err));
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // A record with keys missing would replay another game: none is kept.
    store_.DropUnfinishedRecord(code_);
}

// Writes the whole line even when the system takes it in pieces. Nothing is synced here;
// WriteMarks does that when a save needs it.
void GameRecord::Append(const std::string& line) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes no bytes sets no errno, so it is reported as a full disk.
            Fail("cannot be written", n < 0 ? errno : ENOSPC);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    // Counted only once the whole line is out, so that a mark falls between two lines.
    if (fd_ >= 0) length_ += line.size();
}

// Notes in memory how long the record is at this save. It belongs after the last Append of the
// play the save holds, and WriteMarks should run before the save is written: a save on disk
// without its mark could not be matched when the game resumes.
void GameRecord::Mark(const std::string& saveBytes) {
    if (fd_ < 0) return;
    marks_ += MarkLine(length_, ChecksumText(ReferenceChecksum(saveBytes)));
    marksWritten_ = false;
}

StoreProblem GameRecord::WriteMarks() {
    if (fd_ < 0 || marksWritten_) return "";
    // Set before the attempt, so a failed write is not repeated at each call. The next Mark clears
    // it, and as marks_ holds the earlier marks too, that write makes up for this one.
    marksWritten_ = true;
    // A mark must never point past what a kill leaves on the disk.
    if (::fsync(fd_) != 0) {
        Fail("cannot be written", errno);
        return problem_;
    }
    try {
        PosixFiles(store_.dir(), "").writeReplacing(store_.MarksName(code_), std::string(kMarksHeader) + '\n' + marks_);
    } catch (const FileFailure& e) {
        return "its record's marks cannot be written, so a game resumed from this save would keep no record: " +
               WithoutCode(e.what(), code_);
    }
    return "";
}

// Turns the record in progress into the finished one. The bytes are synced before the rename, so
// the final name never stands for a record whose keys are not yet on disk.
StoreProblem GameRecord::Keep() {
    // With no file open, either an earlier failure is given again or Keep has already run.
    if (fd_ < 0) return problem_.empty() ? "its record was kept already" : problem_;
    if (::fsync(fd_) != 0) {
        Fail("cannot be written", errno);
        return problem_;
    }
    ::close(fd_);
    fd_ = -1;
    const std::string name = store_.Path(store_.RecordName(code_));
    if (::rename((name + Store::kRecordingSuffix).c_str(), name.c_str()) != 0) {
        Fail("cannot be kept", errno);
        return problem_;
    }
    ::unlink(store_.Path(store_.MarksName(code_)).c_str());
    store_.SyncDir();
    return "";
}

bool Store::SetAside(const std::string& code) const {
    // Looks for the first name SetAsideName gives; one of the two files is enough.
    return Exists(Path(SaveName(code) + kSetAsideSuffix)) || Exists(Path(SeatsName(code) + kSetAsideSuffix));
}

std::vector<StoredGame> Store::List() const {
    std::vector<StoredGame> games;
    // Fills in what can be read and leaves the other fields at their defaults, so a damaged game
    // is still listed. saveName is the file that gives the time of the last change: for pending
    // results that is the results file.
    auto fill = [&](const std::string& code, StoredGame::State state, const std::string& saveName) {
        StoredGame g;
        g.state = state;
        // Tidy renames the seats along with the save, so for a game set aside they are looked for
        // under the same suffix.
        const auto seatsText = ReadWholeFile(Path(SeatsName(code)) + (state == StoredGame::State::SetAside ? kSetAsideSuffix : ""));
        if (const auto seats = seatsText ? ParseSeats(*seatsText) : std::nullopt) {
            g.number = seats->number;
            g.people = static_cast<int>(seats->keys.size());
            g.computers = seats->computers;
        }
        struct stat st {};
        if (::stat(Path(saveName).c_str(), &st) == 0) g.changed = st.st_mtime;
        GameState scratch;
        std::string problem;
        if (const auto save = ReadWholeFile(Path(saveName)); save && ReadSaveFile(*save, scratch, problem)) {
            g.year = static_cast<int>(scratch.Year);
            g.quarter = static_cast<int>(scratch.Quarter);
        }
        games.push_back(g);
    };
    for (const auto& [code, seats] : Unfinished()) fill(code, StoredGame::State::Waiting, SaveName(code));
    for (const std::string& code : Codes(".done")) fill(code, StoredGame::State::ResultsPending, ResultsName(code));
    for (const std::string& code : Codes(".sav.bad")) fill(code, StoredGame::State::SetAside, SaveName(code) + kSetAsideSuffix);
    return games;
}

// Shows the game one save file under its fixed name and maps it to the file of this code, so that
// neither the code nor the other files of the store can be reached by name.
StoreFiles::StoreFiles(const Store& store, std::string code) : store_(store), code_(std::move(code)) {}

std::optional<std::string> StoreFiles::read(const std::string& name) {
    // Any other name is answered like a file that does not exist, while writeReplacing below
    // throws for one.
    if (name != kSaveFileName) return std::nullopt;
    return ReadWholeFile(store_.dir() + '/' + store_.SaveName(code_));
}

std::optional<std::string> StoreFiles::readShipped(const std::string& name, std::string& where) {
    // The reference data beside the program, never a file of the store.
    PosixFiles shipped(ProgramDirectory(), ProgramDirectory());
    return shipped.readShipped(name, where);
}

void StoreFiles::writeReplacing(const std::string& name, const std::string& bytes) {
    if (name != kSaveFileName) throw FileFailure(name + ": not a file of the server's store");
    try {
        PosixFiles(store_.dir(), "").writeReplacing(store_.SaveName(code_), bytes);
    } catch (const FileFailure& e) {
        throw FileFailure(WithoutCode(e.what(), code_));
    }
}

}  // namespace quandril::server
