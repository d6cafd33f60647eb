/*
 * Puts a switch between the test binary and four system calls: each __wrap_ function asks Take
 * whether an armed fault claims the call, and otherwise hands it to its __real_ twin. Faults stand
 * in one list guarded by g_mutex from the construction of their ScopedFileFault to its
 * destruction. The newest fault of a function decides alone: when it lets a call pass, older ones
 * are not asked.
 */
#include "tests/common/FileFaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

extern "C" {
ssize_t __real_write(int fd, const void* buf, size_t count);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_rename(const char* from, const char* to);
}

namespace kestrel::test {

struct ArmedFileFault {
    std::string function;
    int nErrno;
    FileFaultOptions options;
    int seen = 0;
    int failed = 0;
};

namespace {

std::mutex g_mutex;
std::vector<ArmedFileFault*> g_faults;  // the latest last

std::string PathOfFd(int fd) {
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof(path) - 1);
    // readlink writes no terminating zero, so the length comes from n. A failure gives an empty
    // path, which no pathPart is found in.
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

bool Matches(const FileFaultOptions& options, int fd, const char* a, const char* b) {
    if (fd >= 0) {
        // Only regular files can be hit, so even a fault without a pathPart leaves pipes, sockets
        // and terminals working.
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            return false;
        }
        return options.pathPart.empty() || PathOfFd(fd).find(options.pathPart) != std::string::npos;
    }
    if (options.pathPart.empty()) {
        return true;
    }
    return (a != nullptr && std::string(a).find(options.pathPart) != std::string::npos) ||
           (b != nullptr && std::string(b).find(options.pathPart) != std::string::npos);
}

// The fault that takes this call, or nothing.
ArmedFileFault* Take(const char* function, int fd, const char* a = nullptr,
                     const char* b = nullptr) {
    const std::lock_guard lock(g_mutex);
    const auto it = std::find_if(g_faults.rbegin(), g_faults.rend(),
                                 [function](const auto* f) { return f->function == function; });
    if (it == g_faults.rend()) {
        return nullptr;
    }
    ArmedFileFault& fault = **it;
    if (!Matches(fault.options, fd, a, b)) {
        return nullptr;
    }
    // Only matching calls are counted. With skip 2 and times 1, the calls that find seen at 0 and
    // 1 pass, the third fails, and the fourth passes because failed has reached times. A negative
    // times has no such limit.
    if (fault.seen++ < fault.options.skip) {
        return nullptr;
    }
    if (fault.options.times >= 0 && fault.failed >= fault.options.times) {
        return nullptr;
    }
    ++fault.failed;
    return &fault;
}

}  // namespace

ScopedFileFault::ScopedFileFault(const std::string& function, int nErrno, FileFaultOptions options)
    : m_pArmed(new ArmedFileFault{function, nErrno, std::move(options)}) {
    const std::lock_guard lock(g_mutex);
    g_faults.push_back(m_pArmed);
}

ScopedFileFault::~ScopedFileFault() {
    {
        const std::lock_guard lock(g_mutex);
        // Removed by pointer, not popped from the end, so faults may end in any order.
        g_faults.erase(std::remove(g_faults.begin(), g_faults.end(), m_pArmed), g_faults.end());
    }
    delete m_pArmed;
}

int ScopedFileFault::Failed() const {
    const std::lock_guard lock(g_mutex);
    return m_pArmed->failed;
}

}  // namespace kestrel::test

using kestrel::test::ArmedFileFault;

extern "C" {

ssize_t __wrap_write(int fd, const void* buf, size_t count) {
    if (const ArmedFileFault* pFault = kestrel::test::Take("write", fd)) {
        // A shortened write really reaches the file and leaves nErrno unused: with count 100 and
        // shortWrite 10, ten bytes are asked for.
        if (pFault->options.shortWrite > 0) {
            return __real_write(fd, buf,
                                std::min(count, static_cast<size_t>(pFault->options.shortWrite)));
        }
        errno = pFault->nErrno;
        return -1;
    }
    return __real_write(fd, buf, count);
}

int __wrap_fsync(int fd) {
    if (const ArmedFileFault* pFault = kestrel::test::Take("fsync", fd)) {
        errno = pFault->nErrno;
        return -1;
    }
    return __real_fsync(fd);
}

int __wrap_close(int fd) {
    if (const ArmedFileFault* pFault = kestrel::test::Take("close", fd)) {
        // The descriptor is gone whatever close says.
        __real_close(fd);
        // Set only after the real close, which may change errno itself.
        errno = pFault->nErrno;
        return -1;
    }
    return __real_close(fd);
}

int __wrap_rename(const char* from, const char* to) {
    if (const ArmedFileFault* pFault = kestrel::test::Take("rename", -1, from, to)) {
        errno = pFault->nErrno;
        return -1;
    }
    return __real_rename(from, to);
}

}  // extern "C"
