#include "mac/web/ZvDelegatingWebBrowserComponent.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
constexpr int kPumpSeconds = 60;

// The toolkit loads the browser's libraries in this process too and unloads them at shutdown, while a thread
// they started may still run: now and then the process crashed at exit in unmapped code. They stay loaded.
const bool browserLibrariesStay = [] {
    for (const char* name : {"libgtk-3.so", "libwebkit2gtk-4.0.so"})
        dlopen(name, RTLD_LAZY | RTLD_NODELETE);
    return true;
}();

// Runs the message loop until `done` holds, at most kPumpSeconds.
template <typename F>
bool pumpUntil(F done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPumpSeconds);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::yield();
    return done();
}

// The toolkit's browser child is a fork of this process. After "quit" the toolkit waits 1.5 s for it to exit,
// then sends SIGTERM until it sees a normal exit, forever when the signal kills the child: here the child
// turns SIGTERM into an exit. It also dies with this process instead of spinning on its closed command pipe.
const pid_t testProcess = getpid();

void exitOnTerm(int)
{
    _exit(128 + SIGTERM);
}

const bool browserChildGuard = [] {
    pthread_atfork(nullptr, nullptr, [] {
        if (getppid() != testProcess)
            return;
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != testProcess)
            _exit(1);
        struct sigaction term {};
        term.sa_handler = exitOnTerm;
        sigaction(SIGTERM, &term, nullptr);
    });
    return true;
}();

// Making a browser waits for its child's window and deleting one for the child's exit and the toolkit's reader
// thread, without the message loop a pump could bound; a step that outlasts its limit ends the process with
// a message naming what did not arrive.
char limitMessage[256];

void reportLimit(int)
{
    const ssize_t ignored = write(STDERR_FILENO, limitMessage, strnlen(limitMessage, sizeof(limitMessage)));
    (void) ignored;
    _exit(1);
}

class BlockingStepLimit
{
public:
    BlockingStepLimit(const char* awaited, unsigned seconds)
    {
        std::snprintf(limitMessage, sizeof(limitMessage), "\nFAILED: %s did not arrive within %u s\n", awaited,
                      seconds);
        struct sigaction alarmAction {};
        alarmAction.sa_handler = reportLimit;
        sigaction(SIGALRM, &alarmAction, nullptr);
        std::fflush(stdout);
        std::fflush(stderr);
        alarm(seconds);
    }
    ~BlockingStepLimit() { alarm(0); }
    BlockingStepLimit(const BlockingStepLimit&) = delete;
    BlockingStepLimit& operator=(const BlockingStepLimit&) = delete;
};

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

// Each test makes one browser and runs in a process of its own (see tests/mac/CMakeLists.txt). A test's last
// wait is on the last message its browser sends: the toolkit stops its reader thread without running the
// message loop, so a message arriving while the view is deleted would block both for good.
class WebView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setSize(520, 420);
        window.addToDesktop(0);
        window.setVisible(true);
    }

    void TearDown() override
    {
        BlockingStepLimit limit("the end of the browser's child process and reader thread", 30);
        view.reset();
    }

    template <typename Make>
    void makeView(Make make)
    {
        BlockingStepLimit limit("the browser child's window", 60);
        view = make();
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
    // Of the system's data folders the browser needs the MIME database (a page's type), and gets nothing else.
    zvtest::TempFolder data;
    const bool mimeLinked = [this] {
        std::filesystem::create_directory_symlink("/usr/share/mime", data.path() / "mime");
        return true;
    }();
    zvtest::ScopedEnv dataDirs {"XDG_DATA_DIRS", data.path().c_str()};
    juce::ScopedJuceInitialiser_GUI toolkit;
    zvtest::TempFolder folder;
    juce::Component window;
    std::vector<std::string> opened;
    std::unique_ptr<ZvDelegatingWebBrowserComponent> view;
};

TEST_F(WebView, TheFirstPageStaysAndItsLinksLeave)
{
    const std::string first = linkPage("first.html", "https://example.invalid/next");
    RecordingView* recording = nullptr;
    makeView([&] {
        auto made = std::make_unique<RecordingView>(opened);
        recording = made.get();
        return made;
    });
    window.addAndMakeVisible(*view);
    view->loadPage(first);
    ASSERT_TRUE(pumpUntil([&] { return recording->finishedCount(first) == 1 && opened.size() == 1; }))
        << "the first page and its link within " << kPumpSeconds << " s: finished "
        << ::testing::PrintToString(recording->finished) << ", opened " << ::testing::PrintToString(opened);
    EXPECT_EQ(opened[0], "https://example.invalid/next");

    // Hidden: the blank page, never diverted; shown again: the page comes back inside and its link leaves again.
    const int blanks = recording->finishedCount("about:blank");
    view->setVisible(false);
    ASSERT_TRUE(pumpUntil([&] { return recording->finishedCount("about:blank") > blanks; }))
        << "the blank page of the hidden view within " << kPumpSeconds << " s: finished "
        << ::testing::PrintToString(recording->finished);
    view->setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return recording->finishedCount(first) == 2 && opened.size() == 2; }))
        << "the page shown again and its link within " << kPumpSeconds << " s: finished "
        << ::testing::PrintToString(recording->finished) << ", opened " << ::testing::PrintToString(opened);
    EXPECT_EQ(opened[1], "https://example.invalid/next");
}

TEST_F(WebView, CreateSizesTheViewAndStartsLoading)
{
    const std::string first = page("plain.html", "plain");
    makeView([&] {
        return ZvDelegatingWebBrowserComponent::create(juce::URL(juce::String(first)), 333,
                                                       [this](const std::string& a) { opened.push_back(a); });
    });
    EXPECT_EQ(view->getWidth(), 492);
    EXPECT_EQ(view->getHeight(), 333);
    window.addAndMakeVisible(*view);
    ASSERT_TRUE(pumpUntil([&] { return view->getRule().hasFirstPageLoaded(); }))
        << "the first page within " << kPumpSeconds << " s";
    // A new window is always handed to the browser.
    view->newWindowAttemptingToLoad("https://example.invalid/window");
    EXPECT_EQ(opened, (std::vector<std::string> {"https://example.invalid/window"}));
}
} // namespace
