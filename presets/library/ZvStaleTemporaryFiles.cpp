#include "presets/library/ZvStaleTemporaryFiles.h"

#include "core/log/ZvDebugLog.h"

#include <cerrno>
#include <ctime>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZvStaleTemporaryFiles
{
// ".zvsave-<pid>" or ".zvsave-<pid>-<n>", the temporary file of a record writer: its pid, else 0.
long ownerOf(const std::string& name)
{
    static const std::string prefix = ".zvsave-";
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    long pid = 0;
    std::size_t i = prefix.size();
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 1L << 30; ++i)
        pid = pid * 10 + (name[i] - '0');
    if (i == prefix.size())
        return 0;
    if (i < name.size())
    {
        if (name[i] != '-' || i + 1 == name.size())
            return 0;
        for (++i; i < name.size(); ++i)
            if (name[i] < '0' || name[i] > '9')
                return 0;
    }
    return pid;
}

namespace
{
// A sandboxed host sharing the folder names a pid of another namespace: its files are left while fresh.
constexpr time_t kTemporaryFileQuietSeconds = 10 * 60;
}

void removeIfLeftByEndedWriter(const std::string& folder, const std::string& name)
{
    const long pid = ownerOf(name);
    if (pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
        return;
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_mtime < ::time(nullptr) - kTemporaryFileQuietSeconds && ::unlink(path.c_str()) == 0)
        logMessage(1, "Preset scan: removed \"%s\", left by an ended writer\n", path.c_str());
}
}
