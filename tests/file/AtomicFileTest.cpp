// A file replaced whole or not at all: what is written reaches the target only
// once every write and every step of the commit succeeded. A full disk (a
// tmpfs that fills up, or an injected failure of write, fsync, close or
// rename) leaves the old file byte for byte as it was and no new or partial
// file, and says the system's reason.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "framework/file/CAtomicFile.h"
#include "tests/common/FileFaults.h"
#include "tests/common/FullFileSystem.h"
#include "tests/common/TestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Text of some length: several blocks of the writer.
std::string Rows(int nRows) {
    std::string text;
    for (int i = 0; i < nRows; ++i) {
        text +=
            std::to_string(i) + ",\"a row of some length, number " + std::to_string(i) + "\"\r\n";
    }
    return text;
}

// Writes the text in pieces, as an export does, and commits.
bool WriteAll(CAtomicFile& file, const std::string& text) {
    if (!file.Open()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); i += 1000) {
        if (!file.Write(std::string_view(text).substr(i, 1000))) {
            return false;
        }
    }
    return file.Commit();
}

}  // namespace

// The new bytes take the target's place: a new file, an existing one (keeping
// its permissions), the file a link points to (the link stays); short writes
// are gone on from; progress is told block by block.
TEST(AtomicFile, ReplacesTheTargetWhole) {
    CTempFolder folder;
    const std::string text = Rows(5000);

    const std::string fresh = folder.File("fresh.csv");
    {
        CAtomicFile file(fresh);
        std::uint64_t nLast = 0;
        int nCalls = 0;
        file.SetProgress([&](std::uint64_t n) {
            EXPECT_GT(n, nLast);
            nLast = n;
            ++nCalls;
            return true;
        });
        ASSERT_TRUE(WriteAll(file, text)) << file.GetError();
        EXPECT_GT(nCalls, 2);
        EXPECT_TRUE(file.GetError().empty());
    }
    EXPECT_EQ(Bytes(fresh), text);

    const std::string kept = folder.File("kept.csv");
    Put(kept, "old\n");
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    {
        // Every write takes only 777 bytes: the rest follows.
        ScopedFileFault shortWrites("write", 0,
                                    {.skip = 0, .times = -1, .pathPart = "", .shortWrite = 777});
        CAtomicFile file(kept);
        ASSERT_TRUE(WriteAll(file, text)) << file.GetError();
        EXPECT_GT(shortWrites.Failed(), 10);
    }
    EXPECT_EQ(Bytes(kept), text);
    struct stat info {};
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const std::string link = folder.File("link.csv");
    ASSERT_EQ(::symlink("kept.csv", link.c_str()), 0);
    {
        CAtomicFile file(link);
        ASSERT_TRUE(WriteAll(file, "through the link\n"));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Bytes(kept), "through the link\n");
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"fresh.csv", "kept.csv", "link.csv"}));
}

// Any failure, at any step: nothing of the new file is left, the old one is as
// it was, and the reason is the system's.
TEST(AtomicFile, AFailureAtAnyStepLeavesTheOldFileAsItWas) {
    const struct {
        const char* function;
        int nErrno;
        int skip;
    } faults[] = {
        {"write", ENOSPC, 0},  // the first block
        {"write", ENOSPC, 3},  // some blocks in
        {"write", EIO, 3},
        {"fsync", ENOSPC, 0},  // delayed allocation: the disk fills when the data goes out
        {"fsync", EIO, 0},
        {"close", ENOSPC, 0},  // as a network file system says it
        {"rename", EXDEV, 0},
    };
    const std::string text = Rows(20000);
    for (const auto& fault : faults) {
        for (const bool bExisting : {true, false}) {
            SCOPED_TRACE(std::string(fault.function) + " " + std::strerror(fault.nErrno) +
                         (bExisting ? ", replacing a file" : ", a new file"));
            CTempFolder folder;
            const std::string path = folder.File("keep.csv");
            const std::string old = "id,name\r\n1,what was there\r\n";
            if (bExisting) {
                Put(path, old);
            }
            ScopedFileFault armed(
                fault.function, fault.nErrno,
                {.skip = fault.skip, .times = 1, .pathPart = "keep.csv", .shortWrite = 0});
            CAtomicFile file(path);
            EXPECT_FALSE(WriteAll(file, text));
            EXPECT_EQ(armed.Failed(), 1);
            EXPECT_EQ(file.GetError(), std::strerror(fault.nErrno));
            EXPECT_EQ(file.GetErrorNumber(), fault.nErrno);
            EXPECT_FALSE(file.Write("more"));
            EXPECT_FALSE(file.Commit());
            if (bExisting) {
                EXPECT_EQ(Bytes(path), old);
                EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"keep.csv"});
            } else {
                EXPECT_TRUE(Names(folder.Path()).empty());
            }
        }
    }
}

// A tmpfs with no room left: the system's own full disk.
TEST(AtomicFile, AFullFileSystemLeavesTheOldFileAsItWas) {
    CFullFileSystem disk(128 * 1024);
    if (!disk.IsMounted()) {
        GTEST_SKIP() << disk.GetReason();
    }
    const std::string path = disk.File("keep.csv");
    const std::string old = "id,name\r\n1,what was there\r\n";
    Put(path, old);
    disk.Fill();
    const std::string fresh = disk.File("new.csv");
    for (const std::string& target : {path, fresh}) {
        SCOPED_TRACE(target);
        CAtomicFile file(target);
        EXPECT_FALSE(WriteAll(file, Rows(5000)));
        EXPECT_EQ(file.GetErrorNumber(), ENOSPC);
        EXPECT_EQ(file.GetError(), "No space left on device");
    }
    EXPECT_EQ(Bytes(path), old);
    EXPECT_EQ(Names(disk.Path()), (std::set<std::string>{".filler", "keep.csv"}));

    // With room again the same file is written.
    std::filesystem::remove(disk.File(".filler"));
    CAtomicFile file(path);
    EXPECT_TRUE(WriteAll(file, Rows(500))) << file.GetError();
    EXPECT_EQ(Bytes(path), Rows(500));
}

// Cancel from the progress, and targets that cannot be written: nothing made.
TEST(AtomicFile, CancelAndUnwritableTargetsLeaveNothing) {
    CTempFolder folder;
    const std::string path = folder.File("keep.csv");
    Put(path, "old\n");
    {
        CAtomicFile file(path);
        file.SetProgress([](std::uint64_t n) { return n < 100000; });
        EXPECT_FALSE(WriteAll(file, Rows(20000)));
        EXPECT_TRUE(file.WasCancelled());
    }
    EXPECT_EQ(Bytes(path), "old\n");

    std::filesystem::create_directory(folder.File("a folder"));
    const struct {
        std::string path;
        int nErrno;
    } targets[] = {
        {folder.File("no such folder/rows.csv"), ENOENT},
        {folder.File("a folder"), EISDIR},
        {"", ENOENT},
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target.path);
        CAtomicFile file(target.path);
        EXPECT_FALSE(file.Open());
        EXPECT_EQ(file.GetErrorNumber(), target.nErrno);
        EXPECT_FALSE(file.GetError().empty());
    }
    {
        // Dropped before the commit: nothing.
        CAtomicFile file(folder.File("dropped.csv"));
        ASSERT_TRUE(file.Open());
        EXPECT_TRUE(file.Write("x"));
    }
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"a folder", "keep.csv"}));
}
