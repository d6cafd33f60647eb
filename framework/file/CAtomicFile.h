#pragma once
// A file written whole or not at all. The bytes go to a temporary file in the
// target's folder; Commit flushes them to the disk and renames the temporary
// file over the target. Every write and every step of the commit is checked:
// on any failure (a full disk, an I/O error, Cancel) the temporary file goes,
// a file that was there stays byte for byte as it was, and GetError() gives
// the system's reason ("No space left on device"). The target itself is never
// opened for writing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrel {

class CAtomicFile {
public:
    // Called after each block has reached the file, with the bytes written so
    // far; returning false cancels the file (nothing is left of it).
    using CProgress = std::function<bool(std::uint64_t nWritten)>;

    explicit CAtomicFile(std::string strPath);
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;
    // A file not committed is discarded.
    ~CAtomicFile();

    // Creates the temporary file beside the target (through a symbolic link,
    // beside the file it points to). False when it cannot be made.
    bool Open();
    void SetProgress(CProgress progress) { m_progress = std::move(progress); }
    // Appends bytes; they are written in blocks. False once anything failed or
    // the progress cancelled.
    bool Write(std::string_view bytes);
    // Writes what is left, syncs it to the disk, closes the file and renames
    // it over the target. False on any failure, with nothing left behind.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

    // The target's path as given.
    const std::string& GetPath() const { return m_strPath; }
    // True when the progress cancelled the file.
    bool WasCancelled() const { return m_bCancelled; }
    // The system's reason of the failure (empty while none happened), and its errno.
    const std::string& GetError() const { return m_strError; }
    int GetErrorNumber() const { return m_nErrno; }
    // The temporary file's path while it exists (for tests and messages).
    const std::string& GetTemporaryPath() const { return m_strTemp; }

private:
    // Writes the buffer out, in as many calls as the system takes.
    bool Flush();
    // Records a failure (errno nError) and drops the temporary file.
    bool Fail(int nError);

    std::string m_strPath;    // as given
    std::string m_strTarget;  // what is replaced: the path, or the file a link points to
    std::string m_strTemp;
    int m_fd = -1;
    std::string m_buffer;
    std::uint64_t m_nWritten = 0;
    CProgress m_progress;
    bool m_bFailed = false;
    bool m_bCancelled = false;
    bool m_bCommitted = false;
    int m_nErrno = 0;
    std::string m_strError;
};

}  // namespace kestrel
