#include "mac/web/ZvDelegatingWebBrowserComponent.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
// Runs the message loop until `done` holds; the deadline only keeps a broken browser from hanging the run.
template <typename F>
bool pumpUntil(F done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::yield();
    return done();
}

// Records the pages that finished loading.
class RecordingView final : public ZvDelegatingWebBrowserComponent
{
public:
    explicit RecordingView(std::vector<std::string>& opened)
        : ZvDelegatingWebBrowserComponent([&opened](const std::string& a) { opened.push_back(a); })
    {
        setSize(kWidth, 400);
        setDelegateAfterFirstPage(true);
    }
    void pageFinishedLoading(const juce::String& url) override
    {
        finished.push_back(url.toStdString());
        ZvDelegatingWebBrowserComponent::pageFinishedLoading(url);
    }
    int finishedCount(const std::string& address) const
    {
        return int(std::count(finished.begin(), finished.end(), address));
    }
    std::vector<std::string> finished;
};

// Each test makes one browser and runs in a process of its own (see tests/mac/CMakeLists.txt).
class WebView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setSize(520, 420);
        window.addToDesktop(0);
        window.setVisible(true);
    }

    std::string page(const std::string& name, const std::string& body)
    {
        const auto path = folder.path() / name;
        std::ofstream(path) << "<!DOCTYPE html><html><body>" << body << "</body></html>";
        return "file://" + path.string();
    }

    // A page that follows its link once it has loaded (later than its load finishing).
    std::string linkPage(const std::string& name, const std::string& link)
    {
        return page(name, "<a id='l' href='" + link + "'>next</a><script>window.addEventListener('load', "
                          "function(){ setTimeout(function(){ document.getElementById('l').click(); }, 300); });"
                          "</script>");
    }

    // The browser's own sandbox needs user namespaces, which a test machine may not offer.
    zvtest::ScopedEnv sandbox {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"};
    juce::ScopedJuceInitialiser_GUI toolkit;
    zvtest::TempFolder folder;
    juce::Component window;
    std::vector<std::string> opened;
};
}

TEST_F(WebView, TheFirstPageStaysAndItsLinksLeave)
{
    const std::string first = linkPage("first.html", "https://example.invalid/next");
    RecordingView view(opened);
    window.addAndMakeVisible(view);
    view.loadPage(first);
    ASSERT_TRUE(pumpUntil([&] { return view.finishedCount(first) == 1 && opened.size() == 1; }))
        << ::testing::PrintToString(view.finished) << ::testing::PrintToString(opened);
    EXPECT_EQ(opened[0], "https://example.invalid/next");

    // Hidden: the blank page, never diverted; shown again: the page comes back inside and its link leaves again.
    view.setVisible(false);
    ASSERT_TRUE(pumpUntil([&] { return view.finishedCount("about:blank") >= 1; }));
    view.setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return view.finishedCount(first) == 2 && opened.size() == 2; }));
    EXPECT_EQ(opened[1], "https://example.invalid/next");
}

TEST_F(WebView, CreateSizesTheViewAndStartsLoading)
{
    const std::string first = page("plain.html", "plain");
    auto view = ZvDelegatingWebBrowserComponent::create(juce::URL(juce::String(first)), 333,
                                                        [this](const std::string& a) { opened.push_back(a); });
    EXPECT_EQ(view->getWidth(), 492);
    EXPECT_EQ(view->getHeight(), 333);
    window.addAndMakeVisible(*view);
    ASSERT_TRUE(pumpUntil([&] { return view->getRule().hasFirstPageLoaded(); }));
    // A new window is always handed to the browser.
    view->newWindowAttemptingToLoad("https://example.invalid/window");
    EXPECT_EQ(opened, (std::vector<std::string> {"https://example.invalid/window"}));
}
