/*
 * Checks how the foreground question is answered on X11 by writing the active-window property on
 * the root window, as a window manager would, and then asking about a real top-level window. The
 * later part replaces the answer with an injected predicate and takes it away again. The property
 * and the predicate outlast a single call, so the steps depend on their order.
 */
#include <gtest/gtest.h>

// The X headers come through the toolkit's own include, which must see this first (and gtest before them).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/widgets/WidgetTestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "widgets/dialogs/ZvForegroundCheck.h"

using namespace zvdialogtest;

namespace
{

::Display* display() { return juce::XWindowSystem::getInstance()->getDisplay(); }

// Zero deletes the property, which stands for a desktop that reports no active window. Otherwise
// one 32-bit item is written; Xlib reads such items as longs, so the address of the window id can
// be passed as it is.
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
    // Takes the input focus away from our window, so a true answer has to come from the property
    // and not from the focus.
    x->xSetInputFocus(display(), PointerRoot, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the requests, so the next check reads the new value.
    x->xSync(display(), False);
}
} // namespace

TEST(ZvForegroundCheck, AnswersFromTheActiveWindowAndCountsUnknownAsInFront)
{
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
    // An empty function removes the predicate. The property is still deleted from the step above,
    // so the real check answers true again.
    ZvForegroundCheck::setPredicate({});
    EXPECT_TRUE(ZvForegroundCheck::isInFront(&window));
    x->xDestroyWindow(display(), other);
}
