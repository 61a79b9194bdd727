#include "platform/posix/program_files.h"

// The layouts as the build installs them (cmake/packaging.cmake).
#ifndef QUANDRIL_BINDIR
#define QUANDRIL_BINDIR "bin"
#endif
#ifndef QUANDRIL_DATA_SUBDIR
#define QUANDRIL_DATA_SUBDIR "share/quandril"
#endif
#ifndef QUANDRIL_GAMES_BINDIR
#define QUANDRIL_GAMES_BINDIR "games"
#endif
#ifndef QUANDRIL_GAMES_DATA_SUBDIR
#define QUANDRIL_GAMES_DATA_SUBDIR "share/games/quandril"
#endif
#ifndef QUANDRIL_DOC_SUBDIR
#define QUANDRIL_DOC_SUBDIR "share/doc/quandril"
#endif

// The guide's name: installed in the documentation directory, and copied
// beside the binary in the build tree, so that no build path is kept in it.
constexpr const char* kGuideName = "investors-guide.md";

namespace quandril {

namespace {

std::string WithoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string Parent(const std::string& dir) {
    const auto slash = dir.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : dir.substr(0, slash);
}

std::string BaseName(const std::string& dir) {
    const auto slash = dir.rfind('/');
    return slash == std::string::npos ? dir : dir.substr(slash + 1);
}

}  // namespace

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir == ".") return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

ProgramFiles LocateProgramFiles(const std::string& programDir) {
    ProgramFiles files;
    files.guide = kGuideName;
    if (programDir.empty()) return files;
    const std::string dir = WithoutTrailingSlashes(programDir);
    const std::string prefix = Parent(dir);
    const std::string base = BaseName(dir);
    const bool games = base == QUANDRIL_GAMES_BINDIR;
    // Beside the binary first (the build tree, or a copy kept together).
    files.dataDirs = {dir, JoinPath(prefix, games ? QUANDRIL_GAMES_DATA_SUBDIR : QUANDRIL_DATA_SUBDIR)};
    const bool installed = games || base == QUANDRIL_BINDIR;
    files.guide = JoinPath(installed ? JoinPath(prefix, QUANDRIL_DOC_SUBDIR) : dir, kGuideName);
    return files;
}

}  // namespace quandril
