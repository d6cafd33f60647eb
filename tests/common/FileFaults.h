#pragma once
// Making a file call fail on demand inside the test binary, as the ODBC faults
// do: the test executables are linked with --wrap for write, fsync, close and
// rename, so Kestrel's own code reaches the system through this switch. A
// full disk that a test cannot make (no tmpfs to fill) is made here.

#include <string>

namespace kestrel::test {

struct ArmedFileFault;

struct FileFaultOptions {
    int skip = 0;   // let this many matching calls through first
    int times = 1;  // then fail this many (-1: all)
    // Only calls on a file whose path holds this (for rename: either path);
    // empty: any regular file.
    std::string pathPart;
    // write only: instead of failing, write at most this many bytes a call
    // (a short write, which the caller must go on from).
    long shortWrite = 0;
};

// While alive, matching calls of `function` ("write", "fsync", "close",
// "rename") fail with errno nErrno (close closes the file first, as the
// system does). A later fault of the same function takes over until it goes.
class ScopedFileFault {
public:
    ScopedFileFault(const std::string& function, int nErrno, FileFaultOptions options = {});
    ScopedFileFault(const ScopedFileFault&) = delete;
    ScopedFileFault& operator=(const ScopedFileFault&) = delete;
    ~ScopedFileFault();

    // How many calls this fault failed (or shortened) so far.
    int Failed() const;

private:
    ArmedFileFault* m_pArmed;
};

}  // namespace kestrel::test
