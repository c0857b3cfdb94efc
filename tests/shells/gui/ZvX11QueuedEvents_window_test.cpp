// The module's own message loop over a real X server: input that a round trip outside the toolkit's X
// callback read into Xlib's queue (a host call that resizes the editor's window does one) still reaches the
// editor, although the connection's descriptor never becomes readable for it.
// GoogleTest before the X headers, whose macros its names would meet.
#include <gtest/gtest.h>

// The toolkit's X headers (its display) come through its own include, which must see this first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "shells/common/ZvModuleMessageThread.h"
#include "shells/gui/ZvX11Connection.h"
#include "tests/shells/gui/XServerProbe.h"

#include <poll.h>

#include <atomic>
#include <functional>
#include <memory>

namespace
{
using Zv::ZvModuleMessageThread;

class PressCountingView final : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF206040u)); }
    void mouseDown(const juce::MouseEvent&) override { presses.fetch_add(1); }
    std::atomic<int> presses{0};
};

// The module's loop runs meanwhile; at most 10 s.
bool loopUntil(const std::function<bool()>& done)
{
    for (int round = 0; round < 1000; ++round)
    {
        if (done())
            return true;
        ::poll(nullptr, 0, 10);
    }
    return done();
}

// The module's loop for the test's duration, and the view, deleted under the UI lock before the loop stops.
struct LoopAndView
{
    LoopAndView() { ZvModuleMessageThread::acquire(); }
    ~LoopAndView()
    {
        {
            ZvModuleMessageThread::ScopedUiLock lock;
            view.reset();
        }
        ZvModuleMessageThread::release();
    }
    std::unique_ptr<PressCountingView> view;
};

TEST(ModuleMessageLoopX11, APressThatAHostCallsRoundTripQueuedReachesTheView)
{
    shellgui::XServerProbe x;
    ASSERT_TRUE(x.isOpen());
    const unsigned long parent = x.createTopLevel(300, 200);
    {
        LoopAndView running;
        {
            // As a host call opens an editor: on the host's thread, under the UI lock.
            ZvModuleMessageThread::ScopedUiLock lock;
            ASSERT_TRUE(ZvX11Connection::prepareToolkitDisplay());
            running.view = std::make_unique<PressCountingView>();
            running.view->setBounds(0, 0, 200, 100);
            running.view->addToDesktop(0, reinterpret_cast<void*>(parent));
            running.view->setVisible(true);
        }
        PressCountingView& view = *running.view;
        const juce::Colour green(0xFF206040u);
        ASSERT_TRUE(loopUntil([&] {
            return x.embeddedWindowSize(parent) == juce::Rectangle<int>(200, 100) && x.pixelAt(parent, 100, 50) == green;
        })) << "the view's window at 200 x 100, painted";
        // No paint of the view still waits for the server's completion event (which would wake the loop).
        const auto pendingPaints = std::make_shared<std::atomic<int>>(-1);
        const auto window = ::Window(view.getWindowHandle());
        ASSERT_TRUE(loopUntil([&] {
            if (pendingPaints->load() == 0)
                return true;
            if (pendingPaints->exchange(-2) != -2)
                juce::MessageManager::callAsync([pendingPaints, window] {
                    pendingPaints->store(juce::XWindowSystem::getInstance()->getNumPaintsPendingForWindow(window));
                });
            return false;
        })) << "the view's last paint completed";

        int originX = 0, originY = 0;
        {
            Display* d = XOpenDisplay(nullptr);
            Window child = 0;
            XTranslateCoordinates(d, parent, DefaultRootWindow(d), 0, 0, &originX, &originY, &child);
            XCloseDisplay(d);
        }
        {
            // A host call's round trip on the toolkit's connection reads the press into Xlib's queue while
            // the loop waits for the lock.
            ZvModuleMessageThread::ScopedUiLock lock;
            x.movePointer(originX + 100, originY + 50);
            x.pressButton(1, true);
            XSync(juce::XWindowSystem::getInstance()->getDisplay(), False);
        }
        EXPECT_TRUE(loopUntil([&] { return view.presses.load() > 0; })) << "the press Xlib had queued";
        x.pressButton(1, false);
    }
    x.destroy(parent);
}
}
