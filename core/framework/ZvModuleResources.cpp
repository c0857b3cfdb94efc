#include "core/framework/ZvModuleResources.h"

#include "core/log/ZvDebugLog.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include <dlfcn.h>
#include <sys/stat.h>

namespace
{
// Made as the module loads, not on first use (step 1 in shells/common/ZvModuleLifetime.h): an image worker that
// an exit handler joins may still look files up while the process exits.
constinit std::mutex resourceFolderMutex;
constinit std::atomic<bool> damagedResourceNoted{false};
// Guarded by resourceFolderMutex.
std::string testFolder;
std::string& testResourceFolder() { return testFolder; }
// The refused files logged: each once. Guarded by resourceFolderMutex.
constexpr std::size_t kMaxNotedResources = 1024;
std::set<std::string> notedPaths;
std::set<std::string>& notedResources() { return notedPaths; }
std::once_flag bundleFolderFound;
std::string bundleFolder;

// Any byte of this module: dladdr names the shared object that holds it.
constinit const char moduleAnchor = 0;

// The module's folder, found on the first call (once, against two first callers).
const std::string& bundleResourceFolder()
{
    std::call_once(bundleFolderFound, [] {
        Dl_info info {};
        if (dladdr(&moduleAnchor, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0')
        {
            logMessage(1, "InitBundle dladdr failed\n");
            return;
        }
        char resolved[PATH_MAX];
        const char* module = realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
        bundleFolder = resourceFolderOfModule(module);
    });
    return bundleFolder;
}

// A resource name stays inside the resource folder.
bool isAcceptableResourceName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '/')
        return false;
    for (const char* part = name; *part != '\0';)
    {
        const char* end = std::strchr(part, '/');
        const std::size_t length = end != nullptr ? std::size_t(end - part) : std::strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        part += length;
        if (*part == '/')
            ++part;
    }
    return true;
}
}

std::string resourceFolderOfModule(const std::string& modulePath)
{
    const std::filesystem::path module(modulePath);
    if (module.is_relative())
        return {};
    const std::filesystem::path contents = module.parent_path().parent_path();
    if (contents.filename() == "Contents")
        return (contents / "Resources").string();
    if (module.extension() == ".so" && !module.stem().empty())
        return (module.parent_path() / (module.stem().string() + ".resources")).string();
    return {};
}

std::string moduleResourceFolder()
{
    {
        std::lock_guard<std::mutex> lock(resourceFolderMutex);
        if (!testResourceFolder().empty())
            return testResourceFolder();
    }
    return bundleResourceFolder();
}

void setResourceFolderForTesting(const char* folder)
{
    std::lock_guard<std::mutex> lock(resourceFolderMutex);
    testResourceFolder() = folder != nullptr ? folder : "";
    notedResources().clear();
    damagedResourceNoted.store(false);
}

void noteDamagedResource(const std::string& path, const char* why)
{
    std::string folder = moduleResourceFolder();
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || path.compare(0, folder.size() + 1, folder + "/") != 0)
        return;
    // A folder that is missing whole has a notice and a log line of its own.
    if (struct stat entry {}; stat(folder.c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode))
        return;
    damagedResourceNoted.store(true);
    {
        std::lock_guard<std::mutex> lock(resourceFolderMutex);
        if (notedResources().size() >= kMaxNotedResources || !notedResources().insert(path).second)
            return;
    }
    logMessage(1, "Resource file %s refused: %s\n", path.c_str(), why);
}

bool resourcesDamaged() { return damagedResourceNoted.load(); }

std::string GetPathForResource(const char* name)
{
    if (!isAcceptableResourceName(name))
        return kResourcePathFailed;
    const std::string folder = moduleResourceFolder();
    if (folder.empty())
    {
        logMessage(1, "gBundleRef is NULL for '%s'\n", name);
        return kResourcePathFailed;
    }
    std::string path = folder + "/" + name;
    struct stat entry {};
    if (stat(path.c_str(), &entry) != 0)
    {
        logMessage(1, "GetPathForResource: CFBundleCopyResourceURL failed for '%s'\n", name);
        return kResourcePathFailed;
    }
    return path;
}

void copyResourcePath(const char* name, char* buffer, std::size_t length)
{
    if (buffer == nullptr || length == 0)
        return;
    const std::string path = GetPathForResource(name);
    std::memset(buffer, 0, length);
    if (path != kResourcePathFailed && path.size() < length)
        std::memcpy(buffer, path.data(), path.size());
}
