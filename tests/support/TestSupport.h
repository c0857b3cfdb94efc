#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace zvtest
{
// A fresh, empty folder under the system's temporary folder, removed when the object goes.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};

// Sets an environment variable for the life of the object and restores the previous value afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::string previous;
    bool hadPrevious = false;
};

// Runs body on a thread of its own that file permissions bind even when the tests run as the superuser
// (the thread drops the capabilities that override them), and waits for it. Assertions in body count.
void runBoundByFilePermissions(const std::function<void()>& body);
}
