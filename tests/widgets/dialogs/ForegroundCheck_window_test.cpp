#include <gtest/gtest.h>

// The X headers come through the toolkit's own include, which must see this first (and gtest before them).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/widgets/WidgetTestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "widgets/dialogs/ZvForegroundCheck.h"

#include <dlfcn.h>

using namespace zvdialogtest;

namespace
{
// A bare X server (Xvfb without a window manager) lacks atoms that a window manager would have made; the
// toolkit sets window properties by them and fails on a missing one. Making them before the toolkit starts
// gives the tests the server that a desktop gives. The connection stays open until the binary exits: a server
// whose last client leaves resets and forgets its atoms.
struct WindowManagerAtoms
{
    using Open = ::Display* (*)(const char*);
    using Intern = ::Atom (*)(::Display*, const char*, int);
    using Close = int (*)(::Display*);

    WindowManagerAtoms()
    {
        x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr)
            return;
        auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
        auto intern = reinterpret_cast<Intern>(dlsym(x11, "XInternAtom"));
        close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
        connection = open != nullptr && intern != nullptr && close != nullptr ? open(nullptr) : nullptr;
        if (connection == nullptr)
            return;
        for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                 "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                 "_NET_WM_STATE_HIDDEN", "_NET_ACTIVE_WINDOW"})
            intern(connection, name, False);
    }
    ~WindowManagerAtoms()
    {
        if (connection != nullptr)
            close(connection);
        if (x11 != nullptr)
            dlclose(x11);
    }

    void* x11 = nullptr;
    Close close = nullptr;
    ::Display* connection = nullptr;
};
const WindowManagerAtoms atoms;
const bool atomsMade = atoms.connection != nullptr;

::Display* display() { return juce::XWindowSystem::getInstance()->getDisplay(); }

void setActiveWindow(::Window window)
{
    auto* x = juce::X11Symbols::getInstance();
    const auto root = x->xDefaultRootWindow(display());
    const auto atom = x->xInternAtom(display(), "_NET_ACTIVE_WINDOW", False);
    if (window == 0)
        x->xDeleteProperty(display(), root, atom);
    else
        x->xChangeProperty(display(), root, atom, XA_WINDOW, 32, PropModeReplace,
                           reinterpret_cast<unsigned char*>(&window), 1);
    x->xSetInputFocus(display(), PointerRoot, RevertToPointerRoot, CurrentTime);
    x->xSync(display(), False);
}
} // namespace

TEST(ZvForegroundCheck, AnswersFromTheActiveWindowAndCountsUnknownAsInFront)
{
    ASSERT_TRUE(atomsMade);
    TopWindow window;
    auto* x = juce::X11Symbols::getInstance();
    // Another application's window.
    const auto other = x->xCreateWindow(display(), x->xDefaultRootWindow(display()), 0, 0, 10, 10, 0, CopyFromParent,
                                        InputOutput, nullptr, 0, nullptr);
    const auto ours = reinterpret_cast<::Window>(window.getPeer()->getNativeHandle());

    setActiveWindow(other);
    EXPECT_FALSE(window.getPeer()->isFocused());
    EXPECT_FALSE(ZvForegroundCheck::x11IsInFront(&window));
    setActiveWindow(ours);
    EXPECT_TRUE(ZvForegroundCheck::x11IsInFront(&window));
    setActiveWindow(0); // no window manager says anything: in front
    EXPECT_TRUE(ZvForegroundCheck::x11IsInFront(&window));

    // An injected predicate stands in until it is removed.
    ZvForegroundCheck::setPredicate([](juce::Component*) { return false; });
    EXPECT_FALSE(ZvForegroundCheck::isInFront(&window));
    ZvForegroundCheck::setPredicate({});
    EXPECT_TRUE(ZvForegroundCheck::isInFront(&window));
    x->xDestroyWindow(display(), other);
}
