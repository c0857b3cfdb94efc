// A click that opens a menu under a window manager: the manager focuses the host's frame for it and the host
// hands the focus back to the editor's window, so the toolkit has handled the focus leaving before the click
// and hears of it coming back only after the click.

#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/base/ZvMenuPresenter.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using zvwidgettest::pumpUntil;

namespace
{
// Opens a menu through the presenter on a press, as the header's buttons do, and takes as long as a busy
// machine takes to make and paint it: the toolkit closes a menu it made while it counted the module as in
// the background at the first mouse event it hears more than 10 ms later, the press that opened it among them.
class MenuButton : public juce::Component
{
public:
    void mouseDown(const juce::MouseEvent&) override
    {
        juce::PopupMenu menu;
        menu.addItem(1, "One");
        menu.addItem(2, "Two");
        ZvMenuPresenter::get().show(menu, this, 0, [this](int chosen) {
            result = chosen;
            ++answers;
        });
        ++presses;
        const auto made = juce::Time::getMillisecondCounter();
        while (juce::Time::getMillisecondCounter() <= made + 10)
            std::this_thread::yield();
    }
    int presses = 0, answers = 0, result = -1;
};

bool viewable(::Display* display, ::Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}
} // namespace

TEST(ZvMenuPresenter, AMenuStaysOpenWhenTheFocusComesBackBehindTheClickThatOpenedIt)
{
    // The test's connection stands for the window manager and the host.
    ::Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const ::Window frame = XCreateSimpleWindow(x, DefaultRootWindow(x), 600, 100, 100, 100, 0, 0, 0);
    XMapWindow(x, frame);
    XSync(x, False);

    juce::Component window;
    MenuButton button;
    window.setBounds(100, 100, 300, 200);
    button.setBounds(window.getLocalBounds());
    window.addAndMakeVisible(button);
    window.addToDesktop(0);
    window.setVisible(true);
    const auto ours = reinterpret_cast<::Window>(window.getPeer()->getNativeHandle());
    ASSERT_TRUE(pumpUntil([&] { return viewable(x, ours) && viewable(x, frame); })) << "the windows never showed";

    XSetInputFocus(x, ours, RevertToParent, CurrentTime);
    XSync(x, False);
    ASSERT_TRUE(pumpUntil([] { return juce::Process::isForegroundProcess(); }))
        << "the toolkit never heard of its window's focus";
    XSetInputFocus(x, frame, RevertToParent, CurrentTime);
    XSync(x, False);
    ASSERT_TRUE(pumpUntil([] { return !juce::Process::isForegroundProcess(); }))
        << "the toolkit never heard of the focus going to the frame";

    // The click, then the focus handed back: the toolkit reads the focus-in behind the release.
    XTestFakeMotionEvent(x, DefaultScreen(x), 250, 200, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSetInputFocus(x, ours, RevertToParent, CurrentTime);
    XSync(x, False);
    ASSERT_TRUE(pumpUntil([&] {
        return button.presses == 1 && juce::Process::isForegroundProcess()
               && !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    })) << "the click or the focus never reached the toolkit";

    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1) << "the menu closed by itself";
    EXPECT_EQ(button.answers, 0) << "the menu answered " << button.result;
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(pumpUntil([&] { return button.answers == 1; })) << "the menu never answered";
    EXPECT_EQ(button.result, 0);

    window.removeFromDesktop();
    XDestroyWindow(x, frame);
    XCloseDisplay(x);
}
