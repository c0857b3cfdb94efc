#pragma once

// Held by every write into a preset library: the commands', the scan's id writes (around the check that a file
// is still the one it read and the rename over it), the header menu's own save. It takes the process's one write
// mutex, then an advisory lock (flock) on the User root folder itself, which every process that loads the plug-in
// takes the same way; so no process's write lands between another's check and rename. No file is made for it.
// Settings saves take it on their file's folder the same way, around their read, merge and rename.
// Any thread; never held while waiting for another lock or thread.

#include <filesystem>
#include <mutex>

class ZvLibraryWriteLock
{
public:
    // Waits at most about two seconds for another process's write.
    explicit ZvLibraryWriteLock(const std::filesystem::path& userRoot);
    ~ZvLibraryWriteLock();
    ZvLibraryWriteLock(ZvLibraryWriteLock&& other) noexcept;
    ZvLibraryWriteLock(const ZvLibraryWriteLock&) = delete;
    ZvLibraryWriteLock& operator=(const ZvLibraryWriteLock&) = delete;
    ZvLibraryWriteLock& operator=(ZvLibraryWriteLock&&) = delete;

    // False when another process kept the library locked past the wait: the caller should not write. A User root
    // that is missing or cannot be opened, or a file system without flock, leaves the in-process lock alone.
    bool held() const { return heldAcrossProcesses; }

private:
    std::unique_lock<std::mutex> inProcess;
    int fd = -1;
    bool heldAcrossProcesses = false;
};
