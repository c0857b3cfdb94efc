#pragma once

// Every descriptor of the process in use while the object lives: the soft limit lowered to at most 256 and the
// rest taken, so that the next open fails with EMFILE. Only while no other thread of the process needs one.
// Header only.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace zvtest
{
class DescriptorsUsedUp
{
public:
    DescriptorsUsedUp()
    {
        ::getrlimit(RLIMIT_NOFILE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        const int first = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (first < 0)
            return;
        taken.push_back(first);
        for (int fd; (fd = ::fcntl(first, F_DUPFD_CLOEXEC, 0)) >= 0;)
            taken.push_back(fd);
    }
    ~DescriptorsUsedUp()
    {
        for (const int fd : taken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved);
    }
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

private:
    rlimit saved{};
    std::vector<int> taken;
};
}
