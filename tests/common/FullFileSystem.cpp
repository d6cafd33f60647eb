/*
 * Mounts a tmpfs of limited size on a temporary folder and can fill it to the last byte, so that
 * writes there meet a really full disk.
 */
#include "tests/common/FullFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace kestrel::test {

CFullFileSystem::CFullFileSystem(long nBytes) : m_folder("kestrel-full") {
    const std::string options = "size=" + std::to_string(nBytes) + ",mode=0755";
    if (::mount("tmpfs", m_folder.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
        0) {
        m_bMounted = true;
    } else {
        m_strReason = std::string("no tmpfs could be mounted here (") + std::strerror(errno) +
                      "): the full file system is not tried";
    }
}

// Runs before m_folder is destroyed, so the mount leaves the folder first. MNT_DETACH works even
// while a file there is still open.
CFullFileSystem::~CFullFileSystem() {
    if (m_bMounted) {
        ::umount2(m_folder.Path().c_str(), MNT_DETACH);
    }
}

// Needs IsMounted(), as only a write that falls short ends a round. The size halves from 4096 down
// to 1.
void CFullFileSystem::Fill() {
    const int fd = ::open(File(".filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const std::vector<char> block(4096, 'x');
    // Whole blocks, then single bytes, until the system says the disk is full.
    for (std::size_t n = block.size(); n > 0; n /= 2) {
        while (::write(fd, block.data(), n) == static_cast<ssize_t>(n)) {
        }
    }
    ::fsync(fd);
    ::close(fd);
}

}  // namespace kestrel::test
