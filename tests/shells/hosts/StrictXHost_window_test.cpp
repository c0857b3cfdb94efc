// Editors in a host that ends the process on any X error (Xlib's default handler), on the X server as the
// test finds it (a bare Xvfb under xvfb-run: no window manager, so none of its atoms). Each host is a child
// process (StrictXHost.cpp); this process opens no X connection, so every child meets a server that has
// reset to bare (a second test runs the same hosts beside a window manager, openbox). The host lives through 20 polite open/close cycles, and through cycles in which it
// destroys its window first with the keyboard focus in the editor, on a bare server and with the atoms a
// window manager makes. As a GTK socket, it never hears of a window it embedded after it has dropped the socket.
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
zvtest::ChildOutcome runHost(const std::string& format, const std::string& module, int cycles,
                            const std::string& mode, bool windowManagerAtoms)
{
    std::vector<std::string> arguments{format, module, std::to_string(cycles), mode};
    if (windowManagerAtoms)
        arguments.emplace_back("wm-atoms");
    return zvtest::runChild(ZV_STRICT_X_HOST, arguments);
}

std::string vst3Module()
{
    const std::string bundle = ZV_GROLT_VST3_BUNDLE;
    const std::string name = bundle.substr(bundle.find_last_of('/') + 1);
    return bundle + "/Contents/x86_64-linux/" + name.substr(0, name.size() - 5) + ".so";
}

struct Case
{
    const char* format;
    std::string module;
    int cycles;
    const char* mode;
    bool windowManagerAtoms;
};

void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.format) + " " + c.mode + (c.windowManagerAtoms ? " with the atoms" : " bare"));
        const zvtest::ChildOutcome outcome = runHost(c.format, c.module, c.cycles, c.mode, c.windowManagerAtoms);
        ASSERT_TRUE(outcome.finished) << "the host did not end within 120 s";
        EXPECT_TRUE(WIFEXITED(outcome.status))
            << "signal " << (WIFSIGNALED(outcome.status) ? WTERMSIG(outcome.status) : 0) << "\n" << outcome.errors;
        EXPECT_EQ(WIFEXITED(outcome.status) ? WEXITSTATUS(outcome.status) : -1, 0) << outcome.errors;
    }
}

// Waits for a child's end through its process descriptor, at most `ms`; true when it ended.
bool waitForEnd(pid_t child, int ms)
{
    const int pidfd = int(syscall(SYS_pidfd_open, child, 0));
    pollfd p{pidfd, POLLIN, 0};
    const bool ended = pidfd >= 0 && ::poll(&p, 1, ms) == 1 && waitpid(child, nullptr, 0) == child;
    if (pidfd >= 0)
        close(pidfd);
    return ended;
}

// The root window names the window manager's check window.
bool windowManagerRuns(Display* display, Atom check)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &after, &data) == Success
                       && items == 1;
    if (data != nullptr)
        XFree(data);
    return found;
}
}

TEST(StrictXHost, TheHostLivesThroughOpenAndCloseCyclesWhateverTheOrderOfItsWindowsEnd)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    runCases({
        {"vst2", ZV_GROLT_VST2_MODULE, 20, "polite", false},
        {"vst3", vst3Module(), 20, "polite", false},
        {"vst2", ZV_GROLT_VST2_MODULE, 10, "destroy-first", false},
        {"vst3", vst3Module(), 10, "destroy-first", false},
        {"vst2", ZV_GROLT_VST2_MODULE, 10, "destroy-first", true},
        {"vst3", vst3Module(), 10, "destroy-first", true},
        {"vst2", ZV_GROLT_VST2_MODULE, 4, "socket", false},
        {"vst3", vst3Module(), 4, "socket", false},
    });
}

// Runs after the bare server's test: the window manager stays until its end. The server has just lost its last
// client (the last host) and resets, refusing connections meanwhile: the connection is tried for up to 10 s.
TEST(StrictXHost, TheSameHostsLiveBesideAWindowManager)
{
    Display* display = nullptr;
    for (int attempt = 0; attempt < 400 && display == nullptr; ++attempt)
        if ((display = XOpenDisplay(nullptr)) == nullptr)
            ::poll(nullptr, 0, 25);
    ASSERT_NE(display, nullptr);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    XSync(display, False);
    pid_t manager = -1;
    char* const argv[] = {const_cast<char*>("openbox"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&manager, "openbox", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << "openbox is needed (tools/setup.sh)";
    // Root property changes until the manager names its check window, for at most 30 s (a wait ends early on
    // every event of this connection).
    bool runs = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(runs = windowManagerRuns(display, check)) && std::chrono::steady_clock::now() < deadline)
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
        }
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        ::poll(&p, 1, 100);
    }
    EXPECT_TRUE(runs) << "openbox did not take the screen";
    if (runs)
        runCases({
            {"vst2", ZV_GROLT_VST2_MODULE, 10, "polite", false},
            {"vst3", vst3Module(), 10, "polite", false},
            {"vst2", ZV_GROLT_VST2_MODULE, 10, "destroy-first", false},
            {"vst3", vst3Module(), 10, "destroy-first", false},
            {"vst2", ZV_GROLT_VST2_MODULE, 4, "socket", false},
            {"vst3", vst3Module(), 4, "socket", false},
        });
    kill(manager, SIGTERM);
    if (!waitForEnd(manager, 10000))
    {
        kill(manager, SIGKILL);
        waitpid(manager, nullptr, 0);
    }
    XCloseDisplay(display);
}
