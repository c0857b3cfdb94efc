#include "presets/library/ZvLibraryWriteLock.h"

#include <cerrno>
#include <ctime>
#include <type_traits>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
std::mutex& writeMutex()
{
    // Made at load and never torn down (nothing to destroy): a write in an exit handler still finds it, and an
    // unload leaves no memory behind.
    static_assert(std::is_trivially_destructible_v<std::mutex>);
    static constinit std::mutex writes;
    return writes;
}

constexpr int kWaitSteps = 2000; // of 1 ms
}

ZvLibraryWriteLock::ZvLibraryWriteLock(const std::filesystem::path& userRoot) : inProcess(writeMutex())
{
    fd = ::open(userRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        heldAcrossProcesses = true;
        return;
    }
    for (int step = 0; step < kWaitSteps; ++step)
    {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            heldAcrossProcesses = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            // A file system without flock: the in-process lock is all there is.
            heldAcrossProcesses = true;
            return;
        }
        const timespec pause{ 0, 1000000 };
        ::nanosleep(&pause, nullptr);
    }
}

ZvLibraryWriteLock::ZvLibraryWriteLock(ZvLibraryWriteLock&& other) noexcept
    : inProcess(std::move(other.inProcess)), fd(other.fd), heldAcrossProcesses(other.heldAcrossProcesses)
{
    other.fd = -1;
    other.heldAcrossProcesses = false;
}

ZvLibraryWriteLock::~ZvLibraryWriteLock()
{
    // Closing the descriptor releases the flock.
    if (fd >= 0)
        ::close(fd);
}
