// A host process that returns from main with an instance still open exits quietly: status 0, nothing on
// stderr, no hang. The host runs as a child process (tests/shells/vst2/ExitWithOpenInstanceHost.cpp).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
struct Outcome
{
    bool finished = false;
    int status = 0;
    std::string errors;
};

Outcome runHost(const char* format, const char* module)
{
    Outcome outcome;
    char errorsPath[] = "/tmp/zv-exit-host-XXXXXX";
    const int errorsFile = mkstemp(errorsPath);
    if (errorsFile < 0)
        return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorsFile, STDERR_FILENO);
    char* const argv[] = {const_cast<char*>(ZV_EXIT_HOST), const_cast<char*>(format), const_cast<char*>(module),
                          nullptr};
    // The host leaves its instance open on purpose: a leak checker at its exit would report just that.
    std::vector<std::string> variables{"LSAN_OPTIONS=detect_leaks=0"};
    for (char** v = environ; *v != nullptr; ++v)
        if (std::strncmp(*v, "LSAN_OPTIONS=", 13) != 0)
            variables.emplace_back(*v);
    std::vector<char*> environment;
    for (std::string& v : variables)
        environment.push_back(v.data());
    environment.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, ZV_EXIT_HOST, &actions, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(errorsFile);
    if (spawned == 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!outcome.finished && std::chrono::steady_clock::now() < deadline)
        {
            if (waitpid(child, &outcome.status, WNOHANG) == child)
                outcome.finished = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!outcome.finished)
        {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    std::ostringstream errors;
    errors << std::ifstream(errorsPath).rdbuf();
    outcome.errors = errors.str();
    std::remove(errorsPath);
    return outcome;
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
        const Outcome outcome = runHost(c.format, c.module);
        ASSERT_TRUE(outcome.finished) << "the host hung at exit";
        EXPECT_TRUE(WIFEXITED(outcome.status)) << "signal " << (WIFSIGNALED(outcome.status) ? WTERMSIG(outcome.status) : 0);
        EXPECT_EQ(WIFEXITED(outcome.status) ? WEXITSTATUS(outcome.status) : -1, 0);
        EXPECT_EQ(outcome.errors, "");
    }
}
