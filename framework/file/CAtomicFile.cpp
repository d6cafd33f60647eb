#include "framework/file/CAtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <system_error>
#include <utility>

namespace kestrel {

namespace {

// Bytes gathered before they are written (and the progress is told).
constexpr std::size_t kBlockBytes = 64 * 1024;
// The part of the target's name the temporary file's name keeps (names are
// at most 255 bytes).
constexpr std::size_t kNameBytes = 200;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomSuffix() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kChars) - 2);
    std::string suffix(8, ' ');
    for (char& c : suffix) {
        c = kChars[pick(generator)];
    }
    return suffix;
}

}  // namespace

CAtomicFile::CAtomicFile(std::string strPath) : m_strPath(std::move(strPath)) {}

CAtomicFile::~CAtomicFile() {
    if (!m_bCommitted) {
        Discard();
    }
}

bool CAtomicFile::Fail(int nError) {
    if (!m_bFailed) {
        m_bFailed = true;
        m_nErrno = nError;
        m_strError = std::error_code(nError, std::generic_category()).message();
    }
    Discard();
    return false;
}

bool CAtomicFile::Open() {
    if (m_fd >= 0 || m_bFailed || m_bCommitted) {
        return false;
    }
    if (m_strPath.empty()) {
        return Fail(ENOENT);
    }
    // A link stays a link: the file it points to is what is replaced.
    m_strTarget = m_strPath;
    struct stat info {};
    if (::lstat(m_strPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* pResolved = ::realpath(m_strPath.c_str(), nullptr)) {
            m_strTarget = pResolved;
            std::free(pResolved);
        }
    }
    bool bExisting = false;
    mode_t mode = 0;
    if (::stat(m_strTarget.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return Fail(EISDIR);
        }
        bExisting = true;
        mode = info.st_mode & 07777;
    }
    // Hidden, beside the target, so that the rename stays within one file system.
    const std::string prefix =
        FolderOf(m_strTarget) + "/." + NameOf(m_strTarget).substr(0, kNameBytes) + ".";
    for (int nTry = 0; nTry < 100; ++nTry) {
        std::string temp = prefix + RandomSuffix();
        // 0666 less the umask, as a file the user makes anew.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_strTemp = std::move(temp);
            break;
        }
        if (errno != EEXIST) {
            return Fail(errno);
        }
    }
    if (m_fd < 0) {
        return Fail(EEXIST);
    }
    // A file that is replaced keeps its permissions.
    if (bExisting && ::fchmod(m_fd, mode) != 0) {
        return Fail(errno);
    }
    return true;
}

bool CAtomicFile::Write(std::string_view bytes) {
    if (m_fd < 0 || m_bFailed) {
        return false;
    }
    m_buffer.append(bytes);
    if (m_buffer.size() < kBlockBytes) {
        return true;
    }
    if (!Flush()) {
        return false;
    }
    if (m_progress && !m_progress(m_nWritten)) {
        m_bCancelled = true;
        return Fail(ECANCELED);
    }
    return true;
}

bool CAtomicFile::Flush() {
    const char* p = m_buffer.data();
    std::size_t nLeft = m_buffer.size();
    while (nLeft > 0) {
        const ssize_t n = ::write(m_fd, p, nLeft);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(errno);
        }
        if (n == 0) {
            return Fail(ENOSPC);  // nothing more goes into the file
        }
        p += n;
        nLeft -= static_cast<std::size_t>(n);
        m_nWritten += static_cast<std::uint64_t>(n);
    }
    m_buffer.clear();
    return true;
}

bool CAtomicFile::Commit() {
    if (m_fd < 0 || m_bFailed) {
        return false;
    }
    if (!Flush()) {
        return false;
    }
    // On the disk before it takes the target's place: a crash or a full disk
    // later must not leave an empty file under the target's name.
    if (::fsync(m_fd) != 0) {
        return Fail(errno);
    }
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        return Fail(errno);
    }
    if (::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
        return Fail(errno);
    }
    m_strTemp.clear();
    m_bCommitted = true;
    // The rename itself on the disk; a folder that cannot be synced changes nothing.
    const int folder = ::open(FolderOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void CAtomicFile::Discard() {
    if (m_fd >= 0) {
        ::close(std::exchange(m_fd, -1));
    }
    if (!m_strTemp.empty()) {
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

}  // namespace kestrel
