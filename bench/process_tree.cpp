#include "process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace quandril::bench {

namespace {

// The whole of a file in /proc, "" if it cannot be read: a process may end
// while it is read, and std::ifstream would throw then.
std::string ReadProc(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// The fields of /proc/PID/stat after the command's name, from the state
// (field 3) on; empty if the process is gone.
std::vector<std::string> StatFields(pid_t pid) {
    const std::string all = ReadProc("/proc/" + std::to_string(pid) + "/stat");
    const auto close = all.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos || close + 2 > all.size()) return fields;
    std::istringstream rest(all.substr(close + 2));
    std::string f;
    while (rest >> f) fields.push_back(f);
    return fields;
}

}  // namespace

std::vector<pid_t> Descendants(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* e = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(e->d_name, &end, 10);
            if (pid <= 0 || *end != '\0') continue;
            const auto fields = StatFields(static_cast<pid_t>(pid));
            if (fields.size() > 1) children.emplace(static_cast<pid_t>(std::atol(fields[1].c_str())), static_cast<pid_t>(pid));
        }
        ::closedir(proc);
    }
    std::vector<pid_t> found;
    std::vector<pid_t> todo{root};
    while (!todo.empty()) {
        const pid_t p = todo.back();
        todo.pop_back();
        const auto [from, to] = children.equal_range(p);
        for (auto it = from; it != to; ++it) {
            found.push_back(it->second);
            todo.push_back(it->second);
        }
    }
    return found;
}

long PssKb(pid_t pid) {
    std::istringstream in(ReadProc("/proc/" + std::to_string(pid) + "/smaps_rollup"));
    std::string word;
    while (in >> word)
        if (word == "Pss:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
    return 0;
}

long PssKb(const std::vector<pid_t>& pids) {
    long sum = 0;
    for (const pid_t p : pids) sum += PssKb(p);
    return sum;
}

double CpuSeconds(pid_t pid) {
    const auto fields = StatFields(pid);
    // utime and stime are fields 14 and 15 of the whole line.
    if (fields.size() < 13) return 0;
    const long ticks = std::atol(fields[11].c_str()) + std::atol(fields[12].c_str());
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace quandril::bench
