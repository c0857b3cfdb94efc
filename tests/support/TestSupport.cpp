/*
 * Gives tests a temporary folder and an environment variable that are undone on destruction, and
 * runs a body without the capabilities that bypass file permissions. The environment belongs to
 * the whole process, so nested changes of one variable must end in reverse order.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zvtest
{
TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zvtest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    folder = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

ScopedEnv::ScopedEnv(const char* n, const char* value) : name(n)
{
    if (const char* old = std::getenv(n))
    {
        // Copied before setenv or unsetenv can invalidate the pointer; hadPrevious tells an empty
        // value from an unset variable.
        previous = old;
        hadPrevious = true;
    }
    if (value != nullptr)
        setenv(n, value, 1);
    else
        unsetenv(n);
}

ScopedEnv::~ScopedEnv()
{
    if (hadPrevious)
        setenv(name.c_str(), previous.c_str(), 1);
    else
        unsetenv(name.c_str());
}

void runBoundByFilePermissions(const std::function<void()>& body)
{
    // Joined at once, so the captured body outlives the thread; an exception leaving body would
    // end the process.
    std::thread([&] {
        // Capabilities belong to the thread: this one alone loses them, and ends with the body.
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
        if (::syscall(SYS_capget, &header, data) != 0)
        {
            ADD_FAILURE() << "capget failed";
            return;
        }
        for (const int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
        {
            // Cleared in both sets, because the kernel refuses an effective capability that is not
            // permitted.
            data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
            data[CAP_TO_INDEX(cap)].permitted &= ~CAP_TO_MASK(cap);
        }
        if (::syscall(SYS_capset, &header, data) != 0)
        {
            ADD_FAILURE() << "capset failed";
            return;
        }
        body();
    }).join();
}
}
