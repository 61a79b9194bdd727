#pragma once
// Which lock guards what, said so that the compiler checks it: clang's
// thread-safety analysis (-Wthread-safety, the CI's thread-safety build)
// proves that every field marked GUARDED_BY is touched only with its
// mutex held and that every function marked REQUIRES is called so. Other
// compilers read the marks as nothing.
#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define QUANDRIL_TSA(x) __attribute__((x))
#else
#define QUANDRIL_TSA(x)
#endif

#define CAPABILITY(x) QUANDRIL_TSA(capability(x))
#define SCOPED_CAPABILITY QUANDRIL_TSA(scoped_lockable)
#define GUARDED_BY(x) QUANDRIL_TSA(guarded_by(x))
#define PT_GUARDED_BY(x) QUANDRIL_TSA(pt_guarded_by(x))
#define REQUIRES(...) QUANDRIL_TSA(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) QUANDRIL_TSA(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) QUANDRIL_TSA(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QUANDRIL_TSA(release_capability(__VA_ARGS__))

namespace quandril::server {

// std::mutex, as a capability the analysis knows.
class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { m_.lock(); }
    void unlock() RELEASE() { m_.unlock(); }

private:
    friend class MutexLock;
    std::mutex m_;
};

// Holds a Mutex for its scope; waits on a condition variable with it. A
// wait gives the mutex up and takes it again before it returns, so to the
// analysis the mutex is held throughout: the condition is tested in the
// caller's own loop, where the fields it reads are known to be guarded.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& m) ACQUIRE(m) : lock_(m.m_) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void wait(std::condition_variable& cv) { cv.wait(lock_); }
    void waitUntil(std::condition_variable& cv, std::chrono::steady_clock::time_point when) { cv.wait_until(lock_, when); }

private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace quandril::server
