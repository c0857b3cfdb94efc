#pragma once

// A window manager on the test's X server for a whole test binary, as a GoogleTest environment.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace vst3host
{
// The window manager named by ZV_TEST_WINDOW_MANAGER, running from the first test to the last.
class WindowManager final : public testing::Environment
{
public:
    void SetUp() override
    {
        const char* program = std::getenv("ZV_TEST_WINDOW_MANAGER");
        if (program == nullptr || *program == '\0')
            return;
        // Its installed configuration, which binds Alt-clicks on every window to moving it: the snapshot
        // buttons' Ctrl+Shift-click must reach the editor all the same.
        // It finds that configuration and its theme in the system's folders, not in the test's own lists.
        std::vector<std::string> settings{"XDG_CONFIG_DIRS=/etc/xdg", "XDG_DATA_DIRS=/usr/local/share:/usr/share"};
        std::vector<char*> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text = *entry;
            if (text.rfind("XDG_CONFIG_DIRS=", 0) != 0 && text.rfind("XDG_DATA_DIRS=", 0) != 0)
                environment.push_back(*entry);
        }
        for (std::string& setting : settings)
            environment.push_back(setting.data());
        environment.push_back(nullptr);
        std::vector<char*> argv{const_cast<char*>(program), nullptr};
        ASSERT_EQ(posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environment.data()), 0)
            << "cannot start " << program;
        // It is ready once it names its check window on the root window.
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        const Window root = DefaultRootWindow(display);
        XSelectInput(display, root, PropertyChangeMask);
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        bool ready = false;
        // At most 30 s: a wait ends early on every property change of the root window.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ready && std::chrono::steady_clock::now() < deadline)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            ready = XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after,
                                       &data) == Success
                    && items == 1;
            if (data != nullptr)
                XFree(data);
            while (XPending(display) > 0)
            {
                XEvent event;
                XNextEvent(display, &event);
            }
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            if (!ready)
                ::poll(&fd, 1, 10);
        }
        XCloseDisplay(display);
        ASSERT_TRUE(ready) << program << " never announced itself on the root window";
    }
    bool running() const { return pid > 0; }
    void TearDown() override
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

private:
    pid_t pid = -1;
};

}
