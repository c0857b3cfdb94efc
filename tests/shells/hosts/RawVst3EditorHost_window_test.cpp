// The shipped VST3 editor in a host that embeds with plain X calls, in this process under Xvfb: a parent
// window that is 1 x 1 until the host's own layout and resized by X calls alone (no onSize), and run loops,
// offered by the frame or the host's context, that keep one entry per registration and remove one per call.
// GoogleTest before the X headers, whose macros clash with its names.
#include <gtest/gtest.h>

#include "tests/shells/hosts/RawVst3Host.h"

#include <poll.h>

#include <chrono>
#include <functional>
#include <sstream>

using namespace Steinberg;
using rawhost::Frame;

namespace
{
const std::string kModule = rawhost::bundleModule(ZV_GROLT_VST3_BUNDLE);

std::string describe(const std::vector<Frame::Size>& sizes)
{
    std::ostringstream text;
    for (const Frame::Size& s : sizes)
        text << s.width << "x" << s.height << " ";
    return text.str();
}

std::string describe(const std::vector<int>& fds)
{
    std::ostringstream text;
    for (const int fd : fds)
        text << fd << " ";
    return text.str();
}

// Runs `step` (one round of the host's loop) until `done` holds; false after 30 s (a round ends early on
// every event of the host's connection).
bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (done())
            return true;
        step();
    }
    return done();
}

// The host's loop when the module runs its own: the host's own X events, then a wait of at most 10 ms.
void hostRound(rawhost::XHost& x)
{
    x.drain();
    pollfd p{ConnectionNumber(x.get()), POLLIN, 0};
    ::poll(&p, 1, 10);
}

// The instance's editor view on `frame` and the size it tells; null when the view or its size failed.
IPlugView* viewOn(rawhost::Instance& instance, Frame& frame, Frame::Size& size)
{
    IPlugView* view = instance.createView();
    ViewRect rect;
    if (view == nullptr || view->setFrame(&frame) != kResultOk || view->getSize(&rect) != kResultOk)
        return nullptr;
    size = {rect.getWidth(), rect.getHeight()};
    return view;
}

// One connection for the whole binary: the server never resets between tests.
rawhost::XHost& sharedX()
{
    static rawhost::XHost x;
    return x;
}

bool showsEditor(rawhost::XHost& x, Window window, Frame::Size size)
{
    // The editor's pixels over its area and in its lower right corner.
    return x.differentColours(window, 0, 0, size.width, size.height) > 16
           && x.differentColours(window, size.width - 200, size.height - 200, 200, 200) > 2;
}
}

TEST(RawVst3EditorHost, TheEditorKeepsItsSizeWhileTheHostResizesItsWindowsWithXCallsOnly)
{
    rawhost::XHost& x = sharedX();
    ASSERT_TRUE(x.isOpen());
    rawhost::HostContext context;
    rawhost::Instance instance(kModule, &context);
    ASSERT_TRUE(instance.ok()) << instance.error();
    Frame frame;
    Frame::Size editor;
    IPlugView* view = viewOn(instance, frame, editor);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(editor.width, 930);
    EXPECT_EQ(editor.height, 895);

    // The host's window is 1 x 1 until its own layout.
    const Window parent = x.createTopLevel(1, 1);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
    XSync(x.get(), False);
    const Window plugIn = x.firstChild(parent);
    ASSERT_NE(plugIn, 0u);
    // As an embedder does before its layout: the plug-in's window takes the socket's passing sizes (the
    // host shows a toolbar row), and the host goes on once the plug-in has shown what fits.
    XResizeWindow(x.get(), plugIn, 1, 1);
    XSync(x.get(), False);
    XResizeWindow(x.get(), parent, 392, 70);
    XResizeWindow(x.get(), plugIn, 392, 35);
    XSync(x.get(), False);
    ASSERT_TRUE(pumpUntil([&] { hostRound(x); }, [&] { return x.differentColours(parent, 0, 0, 392, 35) > 2; }))
        << "the editor drew nothing into the host's passing size; asked for " << describe(frame.requests());
    // The layout: both windows take the size the plug-in asked for last.
    const auto asked = [&] {
        const auto requests = frame.requests();
        return requests.empty() ? editor : requests.back();
    };
    Frame::Size laidOut{};
    const auto layOut = [&] {
        if (const Frame::Size size = asked(); size.width > 0 && size.height > 0 && !(size == laidOut))
        {
            laidOut = size;
            XResizeWindow(x.get(), parent, unsigned(size.width), unsigned(size.height));
            XResizeWindow(x.get(), plugIn, unsigned(size.width), unsigned(size.height));
            XSync(x.get(), False);
        }
        hostRound(x);
    };
    const bool shown = pumpUntil(layOut, [&] { return laidOut == editor && showsEditor(x, parent, editor); });
    const auto requests = frame.requests();
    EXPECT_TRUE(shown) << "the editor's pixels did not arrive; the host was asked for " << describe(requests);
    for (const Frame::Size& size : requests)
        EXPECT_EQ(size, editor) << "the host was asked for " << describe(requests);
    EXPECT_EQ(x.sizeOf(plugIn), editor);
    ViewRect rect;
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ((Frame::Size{rect.getWidth(), rect.getHeight()}), editor);

    // A host that makes its window smaller later, with X calls again: still nothing asked, same size told.
    XResizeWindow(x.get(), parent, 600, 400);
    XResizeWindow(x.get(), plugIn, 600, 400);
    XSync(x.get(), False);
    XResizeWindow(x.get(), plugIn, unsigned(editor.width), unsigned(editor.height));
    XResizeWindow(x.get(), parent, unsigned(editor.width), unsigned(editor.height));
    ASSERT_TRUE(pumpUntil([&] { hostRound(x); }, [&] { return showsEditor(x, parent, editor); }));
    EXPECT_EQ(frame.requests().size(), requests.size()) << "asked for " << describe(frame.requests());
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ((Frame::Size{rect.getWidth(), rect.getHeight()}), editor);

    view->removed();
    view->setFrame(nullptr);
    view->release();
    XDestroyWindow(x.get(), parent);
    instance.unload();
}

TEST(RawVst3EditorHost, NothingOfThePlugInStaysInTheHostsRunLoopAfterCloseAndTerminate)
{
    struct Case
    {
        const char* name;
        bool offeredByFrame;
    };
    for (const Case& c : {Case{"the frame's run loop", true}, Case{"the host context's run loop", false}})
    {
        SCOPED_TRACE(c.name);
        rawhost::XHost& x = sharedX();
        ASSERT_TRUE(x.isOpen());
        rawhost::CountingRunLoop loop;
        rawhost::HostContext context(c.offeredByFrame ? nullptr : &loop);
        Frame frame(c.offeredByFrame ? &loop : nullptr);
        rawhost::Instance instance(kModule, &context);
        ASSERT_TRUE(instance.ok()) << instance.error();
        Frame::Size editor;
        IPlugView* view = viewOn(instance, frame, editor);
        ASSERT_NE(view, nullptr);
        const Window parent = x.createTopLevel(editor.width, editor.height);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID), kResultOk);

        // The host's loop is all that runs the editor now.
        const auto hostLoopRound = [&] {
            x.drain();
            loop.runOnce(10);
        };
        ASSERT_TRUE(pumpUntil(hostLoopRound, [&] { return showsEditor(x, parent, editor); }))
            << "the editor's pixels did not arrive through the host's loop";
        // A timer serves it: no descriptor of the module goes into a loop that takes timers.
        EXPECT_EQ(loop.descriptors(), std::vector<int>{}) << "entries for fds " << describe(loop.descriptors());
        EXPECT_GT(loop.timerCount(), 0u);

        loop.tearingDown = true;
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(view->setFrame(nullptr), kResultOk);
        view->release();
        instance.close();
        EXPECT_EQ(loop.descriptors(), std::vector<int>{}) << "entries left for fds " << describe(loop.descriptors());
        EXPECT_EQ(loop.timerCount(), 0u);
        EXPECT_EQ(loop.registrationsDuringTeardown, 0);
        // The host unloads the module and keeps running its loop: nothing of the module is called.
        instance.unload();
        XDestroyWindow(x.get(), parent);
        loop.runOnce(0);
    }
}
