#include "core/log/ZvDebugLog.h"

#include "core/log/ZvSharedMutex.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using LogLock = sf::contention_free_shared_mutex<36, false>;

// All state is constant-initialised, so a line from any static initialiser or destructor finds it ready.
constinit std::atomic<int> logLevelThreshold { 1 };
constinit std::atomic<std::int32_t> continuationCounter { 0 };
constinit std::atomic<bool> openAttempted { false };
constinit std::atomic<std::FILE*> logFile { nullptr };
constinit std::mutex openMutex;
constinit char testStateFolder[PATH_MAX] = {};

// Guarded by logLock.
constinit std::FILE* logSecondOutput = nullptr;
constinit std::uint32_t logSecondOutputMask = 0;

constinit std::atomic<bool> logLockLive { false };

// Built on first use, so that a line from any static initialiser finds it; released only when the module goes.
LogLock& logLock()
{
    alignas(LogLock) static unsigned char storage[sizeof(LogLock)];
    static LogLock* const lock = [] {
        auto* made = new (storage) LogLock();
        logLockLive.store(true);
        return made;
    }();
    return *lock;
}
[[maybe_unused]] LogLock& logLockAtLoad = logLock();

// When the module is unloaded (or the process ends) the log closes its file and frees its lock, so that a host
// that loads and unloads the module to scan it keeps no memory or descriptor of ours. Lines written after that,
// from a later static destructor, go nowhere.
struct LogRelease
{
    ~LogRelease()
    {
        if (std::FILE* file = logFile.exchange(nullptr))
            std::fclose(file);
        if (logLockLive.exchange(false))
            logLock().~LogLock();
    }
} logRelease;

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string stateFolder()
{
    if (testStateFolder[0] != '\0')
        return testStateFolder;
    // Relative values are invalid for XDG variables and ignored.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/')
        return xdg;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.local/state";
}

// Creates every missing folder of the path, private to the user; failures show at the later open.
void makeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

int failWith(int error, int fd1 = -1, int fd2 = -1)
{
    if (fd1 >= 0)
        close(fd1);
    if (fd2 >= 0)
        close(fd2);
    errno = error;
    return -1;
}

// Opens the log file for writing, emptied, without following links and only inside a folder that is
// the user's own; -1 with errno set when it cannot.
int openLogDescriptor()
{
    const std::string base = stateFolder();
    if (base.empty())
        return failWith(ENOENT);
    makeFolders(base);
    const std::string folder = base + "/ZvShell";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;

    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return -1;
    struct stat info {};
    if (fstat(dir, &info) != 0)
        return failWith(errno, dir);
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return failWith(EPERM, dir);

    // Non-blocking so that a planted FIFO cannot stall the open; checked before anything is emptied.
    const int fd = openat(dir, "ZvShell.log", O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return failWith(errno, dir);
    close(dir);
    if (fstat(fd, &info) != 0)
        return failWith(errno, fd);
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid() || info.st_nlink != 1)
        return failWith(EPERM, fd);
    if ((info.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0)
        return failWith(errno, fd);
    if (ftruncate(fd, 0) != 0)
        return failWith(errno, fd);
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failWith(errno, fd);
    return fd;
}

std::FILE* openLogFile()
{
    const int fd = openLogDescriptor();
    if (fd < 0)
        return nullptr;
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr)
        failWith(errno, fd);
    return file;
}

// One attempt per process (per redirect in tests), even when it fails.
void openLogFileOnce()
{
    if (openAttempted.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(openMutex);
    if (openAttempted.load(std::memory_order_relaxed))
        return;
    std::FILE* file = openLogFile();
    if (file == nullptr)
        std::perror("Opening Log File");
    logFile.store(file, std::memory_order_release);
    openAttempted.store(true, std::memory_order_release);
}

struct TimePrefix
{
    char text[128] = {};
    int microseconds = 0;
};

// Seconds and microseconds from one clock reading.
TimePrefix currentTime()
{
    TimePrefix prefix;
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::time_t seconds = now.tv_sec;
    std::tm local {};
    if (localtime_r(&seconds, &local) == nullptr || std::strftime(prefix.text, sizeof prefix.text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        prefix.text[0] = '\0';
    prefix.microseconds = static_cast<int>(now.tv_nsec / 1000);
    return prefix;
}

void writeLine(std::FILE* out, const TimePrefix* prefix, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    // One stream lock over prefix and message keeps lines of different threads apart.
    flockfile(out);
    if (prefix != nullptr)
        std::fprintf(out, "%s.%06d: ", prefix->text, prefix->microseconds);
    std::vfprintf(out, format, copy);
    std::fflush(out);
    funlockfile(out);
    va_end(copy);
}
}

void logMessage(int level, const char* format, ...)
{
    if ((level & 0xFF) > logLevelThreshold.load(std::memory_order_relaxed))
        return;
    const bool continued = continuationCounter.load() != 0;
    openLogFileOnce();

    TimePrefix prefix;
    if (!continued)
        prefix = currentTime();
    const TimePrefix* linePrefix = continued ? nullptr : &prefix;

    va_list args;
    va_start(args, format);
    if (std::FILE* file = logFile.load(std::memory_order_acquire))
        writeLine(file, linePrefix, format, args);
    if (logLockLive.load())
    {
        std::shared_lock guard(logLock());
        if (logSecondOutput != nullptr
            && (logSecondOutputMask == 0 || (logSecondOutputMask & static_cast<std::uint32_t>(level)) != 0))
            writeLine(logSecondOutput, linePrefix, format, args);
    }
    va_end(args);
}

void beginLogContinuation()
{
    continuationCounter.fetch_add(1);
}

void endLogContinuation()
{
    continuationCounter.fetch_sub(1);
}

void logPacket(const void* data, std::size_t bytes)
{
    if (3 > logLevelThreshold.load(std::memory_order_relaxed))
        return;
    const auto* payload = static_cast<const unsigned char*>(data);
    if (payload == nullptr)
        bytes = 0;

    logMessage(3, "Packet Len: %zu\n", bytes);
    beginLogContinuation();
    for (std::size_t row = 0; row < bytes; row += 16)
    {
        char text[128];
        int used = std::snprintf(text, sizeof text, "%04zx: ", row);
        for (std::size_t i = row; i < bytes && i < row + 16; ++i)
            used += std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "%02x ", payload[i]);
        logMessage(3, "%s\n", text);
    }
    endLogContinuation();
    logMessage(3, "\n");
}

void setLogSecondOutput(std::FILE* stream, std::uint32_t levelMask)
{
    if (!logLockLive.load())
        return;
    std::unique_lock guard(logLock());
    logSecondOutput = stream;
    logSecondOutputMask = levelMask;
}

int setLogLevelThresholdForTesting(int threshold)
{
    return logLevelThreshold.exchange(threshold);
}

void redirectLogForTesting(const char* folder)
{
    std::lock_guard guard(openMutex);
    if (std::FILE* file = logFile.exchange(nullptr))
        std::fclose(file);
    openAttempted.store(false);
    if (folder != nullptr && std::strlen(folder) >= sizeof testStateFolder)
        throw std::length_error("redirectLogForTesting: folder path too long");
    std::strcpy(testStateFolder, folder != nullptr ? folder : "");
}
