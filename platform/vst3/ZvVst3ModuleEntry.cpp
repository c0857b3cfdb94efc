/*
 * Counts the host's entries into the module and runs the registered hooks when the count returns
 * to zero. One mutex guards the count, the handle and the hook list.
 */
#include "platform/vst3/ZvVst3ModuleEntry.h"

#include <mutex>
#include <vector>

namespace
{
std::mutex entryLock;
int entryCount = 0;
void* handle = nullptr;

std::vector<void (*)()>& exitHooks()
{
    static std::vector<void (*)()> hooks;
    return hooks;
}
}

extern "C" SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle)
{
    try
    {
        const std::lock_guard<std::mutex> lock(entryLock);
        if (entryCount++ == 0)
            handle = sharedLibraryHandle;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

extern "C" SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    // The hooks are moved here and run after the lock is released, because a hook that calls
    // moduleHandle or addModuleExitHook would otherwise block on the non-recursive mutex. The
    // handle is already null by then, and a hook added during this loop waits for the next final
    // exit.
    std::vector<void (*)()> hooks;
    try
    {
        const std::lock_guard<std::mutex> lock(entryLock);
        if (entryCount == 0)
            return false;
        if (--entryCount > 0)
            return true;
        handle = nullptr;
        hooks.swap(exitHooks());
    }
    catch (...)
    {
        return false;
    }
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    {
        try
        {
            (*it)();
        }
        catch (...)
        {
        }
    }
    return true;
}

namespace Zv::Vst3
{
void* moduleHandle()
{
    const std::lock_guard<std::mutex> lock(entryLock);
    return handle;
}

int moduleEntryCount()
{
    const std::lock_guard<std::mutex> lock(entryLock);
    return entryCount;
}

bool addModuleExitHook(void (*hook)())
{
    if (hook == nullptr)
        return false;
    try
    {
        const std::lock_guard<std::mutex> lock(entryLock);
        exitHooks().push_back(hook);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
}
