#pragma once
// A small file system that fills up: a tmpfs of a few pages mounted in a
// temporary folder for the life of the object. Mounting needs the right to
// (root, as in CI); where it is refused the test says so and skips.

#include <string>

#include "tests/common/TestSupport.h"

namespace kestrel::test {

class CFullFileSystem {
public:
    explicit CFullFileSystem(long nBytes = 256 * 1024);
    CFullFileSystem(const CFullFileSystem&) = delete;
    CFullFileSystem& operator=(const CFullFileSystem&) = delete;
    ~CFullFileSystem();

    // Whether the tmpfs is there; if not, why not (for the skip message).
    bool IsMounted() const { return m_bMounted; }
    const std::string& GetReason() const { return m_strReason; }
    std::string File(const std::string& name) const { return m_folder.File(name); }
    const std::string& Path() const { return m_folder.Path(); }
    // Writes a filler file until nothing more goes in.
    void Fill();

private:
    CTempFolder m_folder;
    bool m_bMounted = false;
    std::string m_strReason;
};

}  // namespace kestrel::test
