#pragma once
// What a group of processes costs, read from /proc: the processes below a
// parent, their proportional memory (PSS) and their processor time.
#include <sys/types.h>

#include <vector>

namespace quandril::bench {

// Every live process below root (its children, theirs, ...), not root.
std::vector<pid_t> Descendants(pid_t root);
// The process's share of the memory it maps (PSS), in KB; 0 if it is gone.
long PssKb(pid_t pid);
// The sum of PssKb over the processes.
long PssKb(const std::vector<pid_t>& pids);
// Processor time (user and system) the process has used, in seconds.
double CpuSeconds(pid_t pid);

}  // namespace quandril::bench
