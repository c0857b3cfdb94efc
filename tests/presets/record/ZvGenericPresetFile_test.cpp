/*
 * Checks how a preset record gets to and from a file: that disk and memory hold the same bytes,
 * and that a save either replaces the whole file or leaves the old one untouched. The tests save
 * generated records, then compare raw bytes and folder entries, so that a leftover temporary file
 * shows up too. Failures are provoked through a lowered file size limit, permission bits, a
 * replaced naming step and a child process without /proc. Limit and naming step belong to the
 * whole process, so scoped objects end their effect.
 */
#include "presets/record/ZvGenericPreset.h"
#include "tests/presets/PresetTestBytes.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace presettest;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace
{
Bytes fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ZvGenericPreset presetWithPayloadOf(std::size_t size, uint64_t uid)
{
    ZvGenericPreset p;
    p.setName("Bass " + std::to_string(size));
    p.setManufacturerCode(fourCC("Mnfr"));
    p.setValue(fourCC("gain"), -3.5);
    p.setValue(fourCC("afre"), 40.0);
    p.setPayload(json { { "text", std::string(size, 'p') } });
    p.setUID(uid);
    return p;
}

std::vector<fs::path> entriesOf(const fs::path& folder)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename());
    return out;
}

// Lowers the file size limit for the life of the object: writes past it fail as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        // The default action of SIGXFSZ ends the process; with the signal ignored, a write past
        // the limit fails with EFBIG instead.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        // Only the soft limit is lowered: an unprivileged process can't raise a hard limit again,
        // and the destructor has to.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit saved {};
    void (*previousHandler)(int) = nullptr;
};
}

TEST(GenericPresetFile, FileAndMemoryHoldTheSameBytes)
{
    zvtest::TempFolder folder;
    const ZvGenericPreset p = presetWithPayloadOf(10, 0x8000000000000777ull);
    const Bytes inMemory = bytesWritten(p);

    const auto saved = folder.path() / "Saved.zvpreset";
    ASSERT_TRUE(p.writeToFile(saved));
    EXPECT_EQ(inMemory, fileBytes(saved));

    const auto streamed = folder.path() / "Streamed.zvpreset";
    {
        StdFileStream s(std::fopen(streamed.c_str(), "wb"));
        ASSERT_TRUE(p.writeToStream(s));
    }
    EXPECT_EQ(inMemory, fileBytes(streamed));

    ZvGenericPreset back;
    ASSERT_TRUE(back.readFromFile(saved));
    expectSameRecord(p, back);
    EXPECT_FALSE(back.readFromFile(folder.path() / "Missing.zvpreset"));
}

TEST(GenericPresetFile, ShorterRecordLeavesNoStaleTail)
{
    zvtest::TempFolder folder;
    const auto path = folder.path() / "Deep.zvpreset";
    ASSERT_TRUE(presetWithPayloadOf(5000, 0x8000000000000001ull).writeToFile(path));
    const ZvGenericPreset shorter = presetWithPayloadOf(3, 0x8000000000000002ull);
    ASSERT_TRUE(shorter.writeToFile(path));

    EXPECT_EQ(bytesWritten(shorter), fileBytes(path));
    ZvGenericPreset back;
    ASSERT_TRUE(back.readFromFile(path));
    EXPECT_EQ(shorter.getPayload(), back.getPayload());
    EXPECT_EQ(0x8000000000000002ull, back.getUID());
    EXPECT_EQ(std::vector<fs::path> { "Deep.zvpreset" }, entriesOf(folder.path()));
}

TEST(GenericPresetFile, FailedWriteKeepsTheOldFileAndSaysSo)
{
    zvtest::TempFolder folder;
    const auto path = folder.path() / "Deep.zvpreset";
    const ZvGenericPreset old = presetWithPayloadOf(20, 0x8000000000000001ull);
    ASSERT_TRUE(old.writeToFile(path));
    const Bytes oldBytes = fileBytes(path);
    const ZvGenericPreset larger = presetWithPayloadOf(4000, 0x8000000000000002ull);

    {
        SCOPED_TRACE("disk full");
        bool written = true;
        {
            // The old record would fit with 100 bytes to spare, the new one with its 4000-byte
            // payload can't, so the write fails for lack of room. The scope lifts the limit before
            // the checks run.
            FileSizeLimit limit(oldBytes.size() + 100);
            written = larger.writeToFile(path);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(oldBytes, fileBytes(path));
        EXPECT_EQ(std::vector<fs::path> { "Deep.zvpreset" }, entriesOf(folder.path()));
    }
    {
        SCOPED_TRACE("folder missing");
        EXPECT_FALSE(larger.writeToFile(folder.path() / "Gone" / "Deep.zvpreset"));
        EXPECT_FALSE(fs::exists(folder.path() / "Gone"));
    }
    zvtest::runBoundByFilePermissions([&] {
        {
            SCOPED_TRACE("read-only folder");
            // Without write permission on the folder no entry can be created or renamed, though
            // the file itself stays writable: the save has to fail, not overwrite the old bytes in
            // place.
            fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
            EXPECT_FALSE(larger.writeToFile(path));
            fs::permissions(folder.path(), fs::perms::owner_all);
            EXPECT_EQ(oldBytes, fileBytes(path));
        }
        SCOPED_TRACE("read-only file");
        // Replacing a file by rename needs permission on the folder alone, so the file's own
        // read-only mode counts only if the writer looks at it.
        fs::permissions(path, fs::perms::owner_read);
        EXPECT_FALSE(larger.writeToFile(path));
        EXPECT_EQ(oldBytes, fileBytes(path));
        EXPECT_EQ(std::vector<fs::path> { "Deep.zvpreset" }, entriesOf(folder.path()));
    });
}

TEST(GenericPresetFile, RewriteKeepsModeAndWritesThroughLinks)
{
    zvtest::TempFolder folder;
    const auto target = folder.path() / "Real.zvpreset";
    ASSERT_TRUE(presetWithPayloadOf(50, 1).writeToFile(target));
    ASSERT_EQ(0, ::chmod(target.c_str(), 0640));
    const auto link = folder.path() / "Link.zvpreset";
    fs::create_symlink("Real.zvpreset", link);

    const ZvGenericPreset next = presetWithPayloadOf(5, 2);
    ASSERT_TRUE(next.writeToFile(link));
    // A rename onto the link's own path would put a regular file in its place and leave the target
    // old.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(bytesWritten(next), fileBytes(target));
    struct stat st {};
    ASSERT_EQ(0, ::stat(target.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
}

namespace
{
// Lets a test prove that the naming step was reached; without the count, a save that never tried
// an unnamed file would pass as well.
std::atomic<int> namingsRefused { 0 };

// The name step as it goes without /proc: the unnamed file cannot be reached by a path.
int namerWithoutProc(int, const char*)
{
    ++namingsRefused;
    return ENOENT;
}

// The same, and the disk is full from then on (the file size limit falls to 100 bytes).
int namerWithoutProcThenDiskFull(int fd, const char* path)
{
    rlimit lowered {};
    getrlimit(RLIMIT_FSIZE, &lowered);
    // Lowered here and not before the save, so that the limit strikes only what is written after
    // the refused naming. The hard limit stays, so FileSizeLimit can undo this.
    lowered.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &lowered);
    return namerWithoutProc(fd, path);
}

class ScopedNamer
{
public:
    explicit ScopedNamer(ZvGenericPreset::TemporaryFileNamer namer) { ZvGenericPreset::setTemporaryFileNamer(namer); }
    // Passes nullptr, not the namer set before, so two of these objects must not be nested: the
    // inner one would end the outer one's effect.
    ~ScopedNamer() { ZvGenericPreset::setTemporaryFileNamer(nullptr); }
};
}

TEST(GenericPresetFile, AnUnnamedFileThatCannotBeNamedFallsBackToANamedTemporaryFile)
{
    zvtest::TempFolder folder;
    // With O_TMPFILE the path names a folder and the file has no entry in it. Where that isn't
    // supported the naming step can't be tested, hence the skip.
    const int probe = ::open(folder.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0)
        GTEST_SKIP() << "the test folder's file system has no unnamed files";
    ::close(probe);
    const auto path = folder.path() / "Deep.zvpreset";
    const ZvGenericPreset first = presetWithPayloadOf(20, 1);
    const ZvGenericPreset second = presetWithPayloadOf(4000, 2);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    {
        ScopedNamer noProc(namerWithoutProc);
        const int refusedBefore = namingsRefused.load();
        // A new file, then the same file again: its mode stays.
        ASSERT_TRUE(first.writeToFile(path));
        EXPECT_EQ(bytesWritten(first), fileBytes(path));
        struct stat st {};
        ASSERT_EQ(0, ::stat(path.c_str(), &st));
        // A new file gets the ordinary mode: with a mask of 022 that is 0644, not the 0600 typical
        // of temporary files.
        EXPECT_EQ(0666u & ~mask, st.st_mode & 07777);
        ASSERT_EQ(0, ::chmod(path.c_str(), 0640));
        ASSERT_TRUE(second.writeToFile(path));
        EXPECT_EQ(bytesWritten(second), fileBytes(path));
        ASSERT_EQ(0, ::stat(path.c_str(), &st));
        EXPECT_EQ(0640u, st.st_mode & 07777);
        EXPECT_EQ(std::vector<fs::path> { "Deep.zvpreset" }, entriesOf(folder.path()));
        EXPECT_EQ(namingsRefused.load() - refusedBefore, 2);
    }
    {
        SCOPED_TRACE("disk full in the fallback");
        bool written = true;
        int error = 0;
        {
            // Sets no bound of its own: it is here to ignore SIGXFSZ and, at the end of the scope,
            // to undo the limit that the namer lowers.
            FileSizeLimit limit(RLIM_INFINITY);
            ScopedNamer noProc(namerWithoutProcThenDiskFull);
            written = presetWithPayloadOf(8000, 3).writeToFile(path);
            // Copied before the scope ends, as the calls in the two destructors may change errno.
            error = errno;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, EFBIG);
        EXPECT_EQ(bytesWritten(second), fileBytes(path));
        EXPECT_EQ(std::vector<fs::path> { "Deep.zvpreset" }, entriesOf(folder.path()));
    }
}

namespace
{
// In a child of its own: /proc hidden in a private mount namespace, then `run`'s answer as the exit status
// (0 true, 1 false); 77 when the namespace cannot be made (not root, or no such namespaces here).
int exitStatusWithProcHidden(const std::function<bool()>& run)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The order matters: mounts are made private before /proc is detached, or the unmount
        // could spread to the parent's namespace. The last condition makes sure that /proc is
        // really gone.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::umount2("/proc", MNT_DETACH) != 0 || ::access("/proc/self/fd", F_OK) == 0)
            ::_exit(77);
        ::_exit(run() ? 0 : 1);
    }
    int status = 0;
    // A child that crashed gives -1, which is neither the skip code nor success, so the test
    // fails.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
}

// The same without the seam, as in a sandbox without /proc.
TEST(GenericPresetFile, AWriteWithProcHiddenSaves)
{
    zvtest::TempFolder folder;
    const auto path = folder.path() / "Deep.zvpreset";
    const ZvGenericPreset p = presetWithPayloadOf(20, 1);
    const int status = exitStatusWithProcHidden([&] { return p.writeToFile(path); });
    if (status == 77)
        GTEST_SKIP() << "no private mount namespace for this process (it needs root)";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bytesWritten(p), fileBytes(path));
    EXPECT_EQ(std::vector<fs::path> { "Deep.zvpreset" }, entriesOf(folder.path()));
}
