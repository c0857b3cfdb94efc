/*
 * Tests the widget that sends an update request of its own when it is made and opens the update's
 * address when clicked. The requests run on ZvUpdateCheckThread and post their answers to the
 * message thread, where the widgets are also made, clicked and destroyed. In place of a browser, a
 * recording opener collects the addresses, so a test can tell whether a click led anywhere.
 */
#include "core/framework/ZvModuleConstants.h"
#include "editor/update/ZvLinkLauncher.h"
#include "editor/update/ZvUpdateCheckThread.h"
#include "editor/update/ZvUpdateCheckWidget.h"
#include "tests/editor/update/UpdateCheckTestSupport.h"

#include <memory>

namespace
{
using Mode = zvtest::LoopbackHttpsServer::Mode;

class UpdateWidgetTest : public zvtest::UpdateCheckTest
{
protected:
    void SetUp() override
    {
        UpdateCheckTest::SetUp();
        // The comma expression records the address and then reports success. The opener holds a
        // pointer to this fixture, so TearDown has to take it out again.
        ZvLinkLauncher::setOpenerForTests([this](const std::string& a) { return opened.push_back(a), true; });
    }
    void TearDown() override
    {
        // Ends the requests still running before the opener and the test transport are taken away
        // from under them.
        ZvUpdateCheckThread::releaseAll();
        ZvLinkLauncher::setOpenerForTests({});
        UpdateCheckTest::TearDown();
    }

    // Constructing the widget is what starts its request, so the server's mode and the endpoint
    // have to be set before this is called.
    std::unique_ptr<ZvUpdateCheckWidget> make(const char* product)
    {
        return messages.call([&] { return std::make_unique<ZvUpdateCheckWidget>(product); });
    }
    // Waits for every request's end and for the answers it posted.
    void settle()
    {
        ZvUpdateCheckThread::waitForAll();
        messages.drain();
    }
    // Calls mouseDown directly with a made-up event, so the widget needs no window and no real
    // mouse.
    void click(ZvUpdateCheckWidget& w)
    {
        messages.call([&] {
            using M = juce::MouseInputSource;
            const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, M::defaultPressure,
                                     M::defaultOrientation, M::defaultRotation, M::defaultTiltX, M::defaultTiltY, &w,
                                     &w, juce::Time(), {}, juce::Time(), 1, false);
            w.mouseDown(e);
        });
    }
    void destroy(std::unique_ptr<ZvUpdateCheckWidget>& w)
    {
        messages.call([&] { w.reset(); });
    }

    std::vector<std::string> opened; // message thread
};

TEST_F(UpdateWidgetTest, EachWidgetSendsItsOwnFormAndOpensTheUpdateAfterTheAnswer)
{
    server.setMode(Mode::Reply, R"j({"updateAvailable": true, "updateURL": "https://x.example/get?v=4.1"})j");
    auto first = make("Grolt");
    auto second = make(nullptr);
    settle();
    ASSERT_EQ(server.requests().size(), 2u);
    using S = juce::SystemStats;
    // These values differ by machine, so the expected text is built from the same JUCE calls
    // instead of being written out.
    const std::string tail = "&64bit=YES&OS=" + juce::URL::addEscapeChars(S::getOperatingSystemName(), true).toStdString() +
                             "&mem=" + std::to_string(S::getMemorySizeInMegabytes()) +
                             "&cpus=" + std::to_string(S::getNumCpus()) +
                             "&cpuspeed=" + std::to_string(S::getCpuSpeedInMegahertz()) +
                             "&os_platform=linux&plugin_platform=aax";
    std::vector<std::string> bodies{ server.requests()[0].body, server.requests()[1].body };
    // The two requests run side by side and can arrive in either order. Sorted, Fenwork comes
    // before Grolt, so the first body is that of the widget made without a product name.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies[0], "request=versioncheck&product=Fenwork&version=CUR_VERS&build=CUR_BUILD" + tail);
    EXPECT_EQ(bodies[1], "request=versioncheck&product=Grolt&version=CUR_VERS&build=CUR_BUILD" + tail);

    click(*first);
    messages.call([&] {
        EXPECT_TRUE(first->isUpdateAvailable());
        EXPECT_EQ(opened, std::vector<std::string>{ "https://x.example/get?v=4.1" });
    });
    // Destroyed by hand, since leaving it to the end of the scope would run the destructor on the
    // test's thread.
    destroy(first);
    destroy(second);
}

TEST_F(UpdateWidgetTest, StaysInertWithoutAnUpdateOrASafeAddress)
{
    // The rows cover a missing flag, a false one, an address the link check refuses, no address
    // and a reply that does not parse.
    const char* replies[] = {
        R"j({"updateURL": "https://x.example/get"})j",
        R"j({"updateAvailable": false, "updateURL": "https://x.example/get"})j",
        R"j({"updateAvailable": true, "updateURL": "https://x.example/`id`"})j",
        R"j({"updateAvailable": true})j",
        "not json",
    };
    for (const char* reply : replies)
    {
        SCOPED_TRACE(reply);
        server.setMode(Mode::Reply, reply);
        auto widget = make("Grolt");
        settle();
        click(*widget);
        destroy(widget);
    }
    // The list is not cleared between rows, so one look at the end covers them together.
    messages.call([&] { EXPECT_TRUE(opened.empty()); });
}

TEST_F(UpdateWidgetTest, AClickBeforeTheAnswerDoesNothingAndClosingNeverWaitsForTheServer)
{
    server.setMode(Mode::Stall);
    auto widget = make("Grolt");
    // Without this the click could come before the request has reached the server, and the test
    // would not cover a pending answer.
    server.waitForRequests(1);
    click(*widget);
    destroy(widget); // the request runs on; its answer has nobody to go to
    messages.call([&] { EXPECT_TRUE(opened.empty()); });
    // Destroying the widget returned while the server was still stalling, and its request goes on
    // without it until releaseAll ends it.
    EXPECT_EQ(ZvUpdateCheckThread::getNumRunning(), 1);
    ZvUpdateCheckThread::releaseAll();
    EXPECT_EQ(ZvUpdateCheckThread::getNumRunning(), 0);
    server.waitForConnectionsClosed(1);
}

TEST_F(UpdateWidgetTest, NoRequestWithoutAnEndpoint)
{
    setEndpoint("");
    auto widget = make("Grolt");
    EXPECT_EQ(ZvUpdateCheckThread::getNumRunning(), 0);
    destroy(widget);
    EXPECT_TRUE(server.requests().empty());
}
}
