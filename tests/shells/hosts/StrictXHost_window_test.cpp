// Editors in a host that ends the process on any X error (Xlib's default handler), on the X server as the
// test finds it (a bare Xvfb under xvfb-run: no window manager, so none of its atoms). Each host is a child
// process (StrictXHost.cpp); this process opens no X connection, so every child meets a server that has
// reset to bare. The host lives through 20 polite open/close cycles, and through cycles in which it
// destroys its window first with the keyboard focus in the editor, on a bare server and with the atoms a
// window manager makes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace
{
struct Outcome
{
    bool finished = false;
    int status = 0;
    std::string errors;
};

Outcome runHost(const std::string& format, const std::string& module, int cycles, const std::string& mode,
                bool windowManagerAtoms)
{
    Outcome outcome;
    char errorsPath[] = "/tmp/zv-strict-host-XXXXXX";
    const int errorsFile = mkstemp(errorsPath);
    if (errorsFile < 0)
        return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorsFile, STDERR_FILENO);
    const std::string count = std::to_string(cycles);
    char* const argv[] = {const_cast<char*>(ZV_STRICT_X_HOST), const_cast<char*>(format.c_str()),
                          const_cast<char*>(module.c_str()), const_cast<char*>(count.c_str()),
                          const_cast<char*>(mode.c_str()),
                          windowManagerAtoms ? const_cast<char*>("wm-atoms") : nullptr, nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, ZV_STRICT_X_HOST, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errorsFile);
    if (spawned == 0)
    {
        // Waits for the child's end through its process descriptor, at most 120 s.
        const int pidfd = int(syscall(SYS_pidfd_open, child, 0));
        pollfd p{pidfd, POLLIN, 0};
        if (pidfd >= 0 && ::poll(&p, 1, 120000) == 1 && waitpid(child, &outcome.status, 0) == child)
            outcome.finished = true;
        if (!outcome.finished)
        {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (pidfd >= 0)
            close(pidfd);
    }
    std::ostringstream errors;
    errors << std::ifstream(errorsPath).rdbuf();
    outcome.errors = errors.str();
    std::remove(errorsPath);
    return outcome;
}

std::string vst3Module()
{
    const std::string bundle = ZV_GROLT_VST3_BUNDLE;
    const std::string name = bundle.substr(bundle.find_last_of('/') + 1);
    return bundle + "/Contents/x86_64-linux/" + name.substr(0, name.size() - 5) + ".so";
}
}

TEST(StrictXHost, TheHostLivesThroughOpenAndCloseCyclesWhateverTheOrderOfItsWindowsEnd)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    struct Case
    {
        const char* format;
        std::string module;
        int cycles;
        const char* mode;
        bool windowManagerAtoms;
    };
    const Case cases[] = {
        {"vst2", ZV_GROLT_VST2_MODULE, 20, "polite", false},
        {"vst3", vst3Module(), 20, "polite", false},
        {"vst2", ZV_GROLT_VST2_MODULE, 10, "destroy-first", false},
        {"vst3", vst3Module(), 10, "destroy-first", false},
        {"vst2", ZV_GROLT_VST2_MODULE, 10, "destroy-first", true},
        {"vst3", vst3Module(), 10, "destroy-first", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.format) + " " + c.mode + (c.windowManagerAtoms ? " with the atoms" : " bare"));
        const Outcome outcome = runHost(c.format, c.module, c.cycles, c.mode, c.windowManagerAtoms);
        ASSERT_TRUE(outcome.finished) << "the host did not end within 120 s";
        EXPECT_TRUE(WIFEXITED(outcome.status))
            << "signal " << (WIFSIGNALED(outcome.status) ? WTERMSIG(outcome.status) : 0) << "\n" << outcome.errors;
        EXPECT_EQ(WIFEXITED(outcome.status) ? WEXITSTATUS(outcome.status) : -1, 0) << outcome.errors;
    }
}
