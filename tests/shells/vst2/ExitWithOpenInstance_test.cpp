// A host process that returns from main with an instance still open exits quietly: status 0, nothing on
// stderr, no hang. The host runs as a child process (tests/shells/vst2/ExitWithOpenInstanceHost.cpp).
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
zvtest::ChildOutcome runHost(const char* format, const char* module)
{
    // The host leaves its instance open on purpose: a leak checker at its exit would report just that.
    std::vector<std::string> variables{"LSAN_OPTIONS=detect_leaks=0"};
    for (char** v = environ; *v != nullptr; ++v)
        if (std::strncmp(*v, "LSAN_OPTIONS=", 13) != 0)
            variables.emplace_back(*v);
    std::vector<char*> environment;
    for (std::string& v : variables)
        environment.push_back(v.data());
    environment.push_back(nullptr);
    return zvtest::runChild(ZV_EXIT_HOST, {format, module}, environment.data(), 60000);
}
}

TEST(ExitWithOpenInstance, TheProcessExitsQuietlyForEveryFormat)
{
    struct Case
    {
        const char* format;
        const char* module;
    };
    const Case cases[] = {
        {"vst2", ZV_GROLT_VST2_MODULE},
        {"vst3", ZV_GROLT_VST3_MODULE},
        {"vst2", ZV_GROLT_COMBINED_MODULE},
        {"vst3", ZV_GROLT_COMBINED_MODULE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.format) + " " + c.module);
        const zvtest::ChildOutcome outcome = runHost(c.format, c.module);
        ASSERT_TRUE(outcome.finished) << "the host hung at exit";
        EXPECT_TRUE(WIFEXITED(outcome.status)) << "signal " << (WIFSIGNALED(outcome.status) ? WTERMSIG(outcome.status) : 0);
        EXPECT_EQ(WIFEXITED(outcome.status) ? WEXITSTATUS(outcome.status) : -1, 0);
        EXPECT_EQ(outcome.errors, "");
    }
}
