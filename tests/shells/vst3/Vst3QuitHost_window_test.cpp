// Quits with the editor open in a host on the toolkit's VST3 hosting (Vst3QuitHost.cpp), each a child process,
// under the window manager ZV_TEST_WINDOW_MANAGER names: the host's quit deletes the editor's window and the
// plug-in in one message of its loop or in two, at an arbitrary point of the editor's life and at one where a
// descriptor the plug-in gave the host's run loop is ready. Every quit is clean. A plug-in of our own with one
// handler in the frame's run loop shows what the toolkit's hosting does with such a descriptor.
#include "tests/shells/vst3/WindowManagerEnvironment.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

namespace
{
vst3host::WindowManager* const windowManager = new vst3host::WindowManager;
const auto* const windowManagerEnvironment = testing::AddGlobalTestEnvironment(windowManager);

struct Quit
{
    const char* bundle;
    const char* order;
    bool ready;
    int rounds;
};

std::string describe(const Quit& q)
{
    return std::string(q.order) + (q.ready ? " at a ready descriptor" : "") + ", " + std::to_string(q.rounds)
           + " rounds after the editor showed";
}

// The host runs with freed memory overwritten (glibc's MALLOC_PERTURB_), so that a call into a freed object
// faults rather than reads what the object left there.
zvtest::ChildOutcome run(const Quit& q, const char* when)
{
    std::vector<std::string> texts;
    for (char** e = environ; *e != nullptr; ++e)
        texts.emplace_back(*e);
    texts.emplace_back("MALLOC_PERTURB_=165");
    std::vector<char*> environment;
    for (std::string& text : texts)
        environment.push_back(text.data());
    environment.push_back(nullptr);
    return zvtest::runChild(ZV_VST3_QUIT_HOST, {q.bundle, q.order, when, std::to_string(q.rounds)},
                            environment.data());
}

zvtest::ChildOutcome run(const Quit& q) { return run(q, q.ready ? "ready" : "any"); }

std::string howItEnded(const zvtest::ChildOutcome& outcome)
{
    if (!outcome.finished)
        return "did not end within 120 s";
    if (WIFSIGNALED(outcome.status))
        return "killed by signal " + std::to_string(WTERMSIG(outcome.status)) + "\n" + outcome.errors;
    return "exit status " + std::to_string(WEXITSTATUS(outcome.status)) + "\n" + outcome.errors;
}

bool clean(const zvtest::ChildOutcome& outcome)
{
    return outcome.finished && WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0;
}
} // namespace

TEST(Vst3QuitHost, QuitsWithTheEditorOpenAreClean)
{
    ASSERT_TRUE(windowManager->running()) << "the test runs under a window manager (ZV_TEST_WINDOW_MANAGER)";
    std::vector<Quit> quits;
    for (int i = 0; i < 4; ++i)
        for (const bool ready : {true, false})
            quits.push_back({ZV_GROLT_VST3_BUNDLE, "together", ready, 5 + 23 * i});
    for (int i = 0; i < 2; ++i)
        for (const bool ready : {true, false})
            quits.push_back({ZV_GROLT_VST3_BUNDLE, "apart", ready, 11 + 31 * i});
    int cleanQuits = 0;
    for (const Quit& q : quits)
    {
        const zvtest::ChildOutcome outcome = run(q);
        if (clean(outcome))
            ++cleanQuits;
        else
            ADD_FAILURE() << describe(q) << ": " << howItEnded(outcome);
    }
    EXPECT_EQ(cleanQuits, int(quits.size()));
}

// The toolkit's hosting collects the callbacks of every ready descriptor before it runs them; a callback that
// deletes the last plug-in deletes the run loop whose callback for the plug-in's ready descriptor still follows
// (whether or not the plug-in unregistered it meanwhile). With the window and the plug-in gone in two rounds
// the same plug-in quits cleanly.
TEST(Vst3QuitHost, TheToolkitsHostCallsItsFreedRunLoopForAReadyDescriptorOfAPlugInItDeletesWithItsWindow)
{
    ASSERT_TRUE(windowManager->running());
    const zvtest::ChildOutcome apart = run({ZV_ONE_HANDLER_BUNDLE, "apart", true, 5}, "ready-blank");
    EXPECT_TRUE(clean(apart)) << howItEnded(apart);
    int faults = 0;
    for (int i = 0; i < 3; ++i)
    {
        const zvtest::ChildOutcome together = run({ZV_ONE_HANDLER_BUNDLE, "together", true, 5 + i}, "ready-blank");
        ASSERT_TRUE(together.finished);
        if (!clean(together))
            ++faults;
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_NE(together.errors.find("heap-use-after-free"), std::string::npos) << howItEnded(together);
#endif
    }
    EXPECT_GT(faults, 0);
}
