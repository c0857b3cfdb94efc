#pragma once

#include <dirent.h>

#include <chrono>
#include <thread>

namespace zvtest
{
// Threads of this process, as the kernel lists them.
inline int threadCount()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task"))
    {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// A joined thread can stay listed for a moment while the kernel finishes its exit: waits (at most 10 s) until
// the count is back at `expected` and answers the count it last saw.
inline int threadCountOnceExitsSettle(int expected)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int n = threadCount();
    while (n > expected && std::chrono::steady_clock::now() < limit)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        n = threadCount();
    }
    return n;
}
}
