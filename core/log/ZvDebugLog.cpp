#include "core/log/ZvDebugLog.h"

#include "core/log/ZvSharedMutex.h"

#include <algorithm>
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
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace
{
using LogLock = sf::contention_free_shared_mutex<36, false>;

// All state is constant-initialised, so a line from any static initialiser or destructor finds it ready.
constinit std::atomic<int> logLevelThreshold { 1 };
constinit std::atomic<std::int32_t> continuationCounter { 0 };
constinit std::atomic<bool> openAttempted { false };
constinit std::atomic<int> logFile { -1 };
constinit std::mutex openMutex;
constinit char testStateFolder[PATH_MAX] = {};
// A failed open for want of a descriptor (or memory) is tried again at a later line, at most once a second.
constinit std::atomic<std::int64_t> openRetrySecond { 0 };
constinit bool openFailureReported = false; // guarded by openMutex

constexpr const char* kLogName = "ZvShell.log";
constexpr const char* kOlderName = "ZvShell.log.1";

// The file's size cap: past it the file becomes "ZvShell.log.1" (replacing the one before) and a new one starts.
constexpr std::size_t kDefaultSizeCap = std::size_t(2) << 20;
constinit std::atomic<std::size_t> logSizeCap { kDefaultSizeCap };
// A line repeated at once is written once; the count of its repeats follows with the next other line, at
// least once a minute while they go on, and when the file closes.
constexpr std::int64_t kRepeatReportSeconds = 60;

// Set before the file is published, then guarded by fileMutex (taken before the file's stream lock).
constinit std::mutex fileMutex;
struct FileState
{
    char folder[PATH_MAX] = {};
    char path[PATH_MAX] = {};
    // The file the descriptor writes, to tell when another process turned it over.
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t lastHash = 0; // 0: the last line counts for no repeat (a continuation, or none yet)
    std::size_t lastLength = 0;
    std::uint64_t repeats = 0;
    std::int64_t repeatsSince = 0;
};
constinit FileState fileState;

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
// that loads and unloads the module to scan it keeps no memory or descriptor of ours (the order:
// shells/common/ZvModuleLifetime.h). Lines written after that, from a later static destructor, go nowhere.
void closeLogFile(int fd);

struct LogRelease
{
    ~LogRelease()
    {
        if (const int fd = logFile.exchange(-1); fd >= 0)
            closeLogFile(fd);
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

// The log folder, opened without following links, when it is a folder of the user's own; -1 with errno set
// when not.
int openLogFolder(const char* folder)
{
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return -1;
    struct stat info {};
    if (fstat(dir, &info) != 0)
        return failWith(errno, dir);
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return failWith(EPERM, dir);
    return dir;
}

// Opens `name` in the log folder for appending, without following links; -1 with errno set when not. What other
// processes wrote stays: every write lands at the end, whoever wrote last.
int openLogFileAt(int dir, const char* name)
{
    // Non-blocking so that a planted FIFO cannot stall the open.
    const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return failWith(errno, fd);
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid() || info.st_nlink != 1)
        return failWith(EPERM, fd);
    if ((info.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0)
        return failWith(errno, fd);
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failWith(errno, fd);
    return fd;
}

// Opens the log file for appending, without following links and only inside a folder that is the user's own;
// -1 with errno set when it cannot. Keeps the folder's path for the file's later turns.
int openLogDescriptor()
{
    const std::string base = stateFolder();
    if (base.empty())
        return failWith(ENOENT);
    makeFolders(base);
    const std::string folder = base + "/ZvShell";
    if (folder.size() + 1 + std::strlen(kLogName) >= sizeof fileState.path)
        return failWith(ENAMETOOLONG);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int dir = openLogFolder(folder.c_str());
    if (dir < 0)
        return -1;
    const int fd = openLogFileAt(dir, kLogName);
    if (fd < 0)
        return failWith(errno, dir);
    close(dir);
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return failWith(errno, fd);
    std::strcpy(fileState.folder, folder.c_str());
    std::snprintf(fileState.path, sizeof fileState.path, "%s/%s", folder.c_str(), kLogName);
    fileState.device = info.st_dev;
    fileState.inode = info.st_ino;
    fileState.lastHash = 0;
    fileState.repeats = 0;
    return fd;
}

std::int64_t monotonicSecond()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec;
}

// One attempt per process (per redirect in tests), even when it fails; only a failure for want of a descriptor
// or of memory is tried again, at a later line.
void openLogFileOnce()
{
    if (openAttempted.load(std::memory_order_acquire))
        return;
    if (monotonicSecond() < openRetrySecond.load(std::memory_order_relaxed))
        return;
    std::lock_guard guard(openMutex);
    if (openAttempted.load(std::memory_order_relaxed))
        return;
    const std::int64_t now = monotonicSecond();
    if (now < openRetrySecond.load(std::memory_order_relaxed))
        return;
    const int file = openLogDescriptor();
    if (file < 0)
    {
        const int error = errno;
        if (!openFailureReported)
            std::perror("Opening Log File");
        if (error == EMFILE || error == ENFILE || error == ENOMEM)
        {
            openFailureReported = true;
            openRetrySecond.store(now + 1, std::memory_order_relaxed);
            return;
        }
    }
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

// The line's text as the format gives it.
struct LineText
{
    char small[512];
    std::string large;
    const char* text = small;
    std::size_t length = 0;

    LineText(const LineText&) = delete;
    LineText& operator=(const LineText&) = delete;
    LineText(const char* format, va_list args)
    {
        va_list copy;
        va_copy(copy, args);
        const int needed = std::vsnprintf(small, sizeof small, format, copy);
        va_end(copy);
        if (needed < 0)
            small[0] = '\0';
        length = needed < 0 ? 0 : static_cast<std::size_t>(needed);
        if (length >= sizeof small)
        {
            large.resize(length + 1);
            va_copy(copy, args);
            std::vsnprintf(large.data(), large.size(), format, copy);
            va_end(copy);
            text = large.data();
        }
    }
};

std::uint64_t hashOf(const char* text, std::size_t length)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 1099511628211ull;
    return hash | 1; // never 0, which stands for no line
}

// Writes prefix and text to the second output; one stream lock over both keeps lines of different threads apart.
void writeLine(std::FILE* out, const TimePrefix* prefix, const char* text, std::size_t length)
{
    flockfile(out);
    if (prefix != nullptr)
        std::fprintf(out, "%s.%06d: ", prefix->text, prefix->microseconds);
    std::fwrite(text, 1, length, out);
    std::fflush(out);
    funlockfile(out);
}

// Under fileMutex: prefix and text in one write at the file's end, so that lines of other processes writing the
// same file stay whole.
void put(int fd, const TimePrefix* prefix, const char* text, std::size_t length)
{
    char head[160];
    const int n = prefix != nullptr ? std::snprintf(head, sizeof head, "%s.%06d: ", prefix->text, prefix->microseconds) : 0;
    const std::size_t headLength = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof head - 1) : 0;
    iovec parts[2] = { { head, headLength }, { const_cast<char*>(text), length } };
    int first = 0;
    while (first < 2)
    {
        const ssize_t written = writev(fd, parts + first, 2 - first);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        // A short write: the rest follows.
        std::size_t done = static_cast<std::size_t>(written);
        while (first < 2 && done >= parts[first].iov_len)
            done -= parts[first++].iov_len;
        if (first < 2)
        {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + done;
            parts[first].iov_len -= done;
        }
    }
}

// Under fileMutex: the count of repeats not yet written, and none after it.
void putRepeats(int fd, std::int64_t now)
{
    if (fileState.repeats == 0)
        return;
    char text[96];
    const int n = fileState.repeats == 1
                      ? std::snprintf(text, sizeof text, "(the line before repeated once more)\n")
                      : std::snprintf(text, sizeof text, "(the line before repeated %llu more times)\n",
                                      static_cast<unsigned long long>(fileState.repeats));
    const TimePrefix prefix = currentTime();
    put(fd, &prefix, text, n > 0 ? static_cast<std::size_t>(n) : 0);
    fileState.repeats = 0;
    fileState.repeatsSince = now;
}

bool isCurrent(const struct stat& info)
{
    return info.st_dev == fileState.device && info.st_ino == fileState.inode;
}

// Under fileMutex: the descriptor takes over the file `fresh` was opened on.
void takeOver(int fd, int fresh)
{
    struct stat info {};
    if (fstat(fresh, &info) == 0 && dup3(fresh, fd, O_CLOEXEC) >= 0)
    {
        fileState.device = info.st_dev;
        fileState.inode = info.st_ino;
    }
    close(fresh);
}

off_t sizeOf(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_size : 0;
}

// Under fileMutex: the size of the file the descriptor writes, after making it the one at the log's name when
// another process turned the file over (or it was removed): lines never go on into a file no one reads.
off_t followCurrentFile(int fd)
{
    struct stat info {};
    if (fstatat(AT_FDCWD, fileState.path, &info, AT_SYMLINK_NOFOLLOW) == 0 && isCurrent(info))
        return info.st_size;
    if (const int dir = openLogFolder(fileState.folder); dir >= 0)
    {
        if (const int fresh = openLogFileAt(dir, kLogName); fresh >= 0)
            takeOver(fd, fresh);
        close(dir);
    }
    return sizeOf(fd);
}

// Under fileMutex, once the file has reached its cap: it becomes "ZvShell.log.1" (replacing the one before) and
// a new one takes the descriptor. Processes turn it one at a time, under a lock on the folder, and only while
// the file they write still holds the name and the cap is still passed; one whose file another process turned
// takes the new file. False when the file stays past its cap: the line is not written to it.
bool turnLogFile(int fd)
{
    const std::size_t cap = logSizeCap.load(std::memory_order_relaxed);
    const int dir = openLogFolder(fileState.folder);
    if (dir < 0)
        return false;
    // Held by another process only while it turns the file (a few system calls). Where the file system has no
    // such locks the checks below still narrow the race.
    int locked = flock(dir, LOCK_EX);
    while (locked != 0 && errno == EINTR)
        locked = flock(dir, LOCK_EX);
    struct stat info {};
    const bool current = fstatat(dir, kLogName, &info, AT_SYMLINK_NOFOLLOW) == 0 && isCurrent(info);
    if (!current || (static_cast<std::size_t>(info.st_size) >= cap && renameat(dir, kLogName, dir, kOlderName) == 0))
        if (const int fresh = openLogFileAt(dir, kLogName); fresh >= 0)
            takeOver(fd, fresh);
    if (locked == 0)
        flock(dir, LOCK_UN);
    close(dir);
    return static_cast<std::size_t>(sizeOf(fd)) < cap;
}

void writeFileLine(int fd, const TimePrefix* prefix, const LineText& line)
{
    const std::int64_t now = monotonicSecond();
    const std::uint64_t hash = prefix != nullptr ? hashOf(line.text, line.length) : 0;
    const std::lock_guard guard(fileMutex);
    const std::size_t cap = logSizeCap.load(std::memory_order_relaxed);
    if (static_cast<std::size_t>(followCurrentFile(fd)) >= cap && !turnLogFile(fd))
        return;
    if (hash != 0 && hash == fileState.lastHash && line.length == fileState.lastLength)
    {
        if (fileState.repeats++ == 0)
            fileState.repeatsSince = now;
        else if (now - fileState.repeatsSince >= kRepeatReportSeconds)
            putRepeats(fd, now);
    }
    else
    {
        putRepeats(fd, now);
        put(fd, prefix, line.text, line.length);
        fileState.lastHash = hash;
        fileState.lastLength = line.length;
    }
}

void closeLogFile(int fd)
{
    {
        const std::lock_guard guard(fileMutex);
        putRepeats(fd, monotonicSecond());
        fileState.lastHash = 0;
    }
    close(fd);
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
    const LineText line(format, args);
    va_end(args);
    if (const int fd = logFile.load(std::memory_order_acquire); fd >= 0)
        writeFileLine(fd, linePrefix, line);
    if (logLockLive.load())
    {
        std::shared_lock guard(logLock());
        if (logSecondOutput != nullptr
            && (logSecondOutputMask == 0 || (logSecondOutputMask & static_cast<std::uint32_t>(level)) != 0))
            writeLine(logSecondOutput, linePrefix, line.text, line.length);
    }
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

std::size_t setLogSizeCapForTesting(std::size_t bytes)
{
    return logSizeCap.exchange(bytes != 0 ? bytes : kDefaultSizeCap);
}

void redirectLogForTesting(const char* folder)
{
    std::lock_guard guard(openMutex);
    if (const int fd = logFile.exchange(-1); fd >= 0)
        closeLogFile(fd);
    openAttempted.store(false);
    openRetrySecond.store(0);
    openFailureReported = false;
    if (folder != nullptr && std::strlen(folder) >= sizeof testStateFolder)
        throw std::length_error("redirectLogForTesting: folder path too long");
    std::strcpy(testStateFolder, folder != nullptr ? folder : "");
}
