// A host on the toolkit's VST3 hosting that quits with the plug-in's editor open, run as a child process: a
// main window of its own, the plug-in made, audio in real time on a thread of its own, the editor opened in a
// window of the host's and shown, then the host's quit from a message of its loop. "together" deletes the
// editor's window and then the plug-in in that one message (a host that releases everything at once);
// "apart" deletes the window there and the plug-in in a later message (a host that closes its windows first).
// With "ready" the quit is posted only once a descriptor the plug-in gave the host's run loop is readable, so
// that the round which quits has the plug-in's descriptor ready too. "blank" (also "ready-blank"): the editor
// draws nothing, and it is up once it has a descriptor in the host's loop.
// Exit status: 0 after a clean quit; 2 usage; 3 a descriptor of the plug-in was left in the host's loop after
// its editor closed; 4 the plug-in did not load or its editor never showed.
// Usage: zv_vst3_quit_host <bundle> together|apart [any|ready|blank|ready-blank] [rounds after the editor showed]
#include "tests/shells/vst3/ThrowAwayHome.h"
#include "tests/shells/vst3/Vst3EditorHost.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
// The host's loop: what is ready, else a wait of at most 1 ms for the next event.
void runRound()
{
    if (juce::dispatchNextMessageOnSystemQueue(true))
        return;
    std::vector<pollfd> fds;
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        fds.push_back({fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), 1);
}

// Runs the loop until `done`, at most `limitMs`.
template <typename Done>
bool runUntil(Done done, int limitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        runRound();
    }
    return true;
}

// The descriptors of the host's loop that are not the host's own.
std::vector<int> plugInDescriptors(const std::vector<int>& hostOwn)
{
    std::vector<int> fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::erase_if(fds, [&](int fd) { return std::find(hostOwn.begin(), hostOwn.end(), fd) != hostOwn.end(); });
    return fds;
}

// Waits (without running the loop) until one of `fds` is readable; false after `limitMs`.
bool waitReadable(const std::vector<int>& fds, int limitMs)
{
    std::vector<pollfd> polled;
    for (const int fd : fds)
        polled.push_back({fd, POLLIN, 0});
    return ::poll(polled.data(), polled.size(), limitMs) > 0;
}

bool editorShows(shellgui::XServerProbe& x, juce::Component& window)
{
    const auto handle = shellgui::XServerProbe::windowOf(window);
    return handle != 0 && window.getHeight() > 100
           && x.differentColours(handle, {0, window.getHeight() / 2, window.getWidth(), 1}) > 2;
}

int quit(const char* bundle, bool together, bool ready, bool blank, int rounds)
{
    std::unique_ptr<juce::AudioPluginInstance> plugIn;
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile(found, bundle);
        juce::String error;
        if (!found.isEmpty())
            plugIn = format.createInstanceFromDescription(*found[0], vst3host::AudioThread::kRate,
                                                          vst3host::AudioThread::kBlock, error);
    }
    if (plugIn == nullptr)
    {
        std::fprintf(stderr, "cannot load %s\n", bundle);
        return 4;
    }
    // The host's own descriptors: its queue and its X connection (its main window is up).
    const std::vector<int> hostOwn = juce::LinuxEventLoopInternal::getRegisteredFds();
    auto audio = std::make_unique<vst3host::AudioThread>(*plugIn, vst3host::AudioThread::Pace::soundCard);
    // Half a second played before the editor opens, as a user would have listened.
    runUntil([&] { return audio->count() >= long(vst3host::AudioThread::kRate / 2 / vst3host::AudioThread::kBlock); },
             60000);

    shellgui::XServerProbe x;
    juce::AudioProcessorEditor* editor = plugIn->createEditorIfNeeded();
    if (editor == nullptr)
    {
        std::fprintf(stderr, "no editor\n");
        return 4;
    }
    editor->setTopLeftPosition(40, 40);
    editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible(true);
    // A blank editor shows nothing to look for: it is up once it serves from the host's loop.
    const auto shown = [&] { return blank ? !plugInDescriptors(hostOwn).empty() : editorShows(x, *editor); };
    if (!runUntil(shown, 60000))
    {
        std::fprintf(stderr, "the editor never showed\n");
        return 4;
    }
    // The editor runs a while in the host's loop (a number of rounds, so that quits meet it at different points).
    for (int i = 0; i < rounds; ++i)
        runRound();

    // Each step is a message posted from outside the loop's callbacks (a message posted from within one
    // would run in the same round: the toolkit's queue runs every message it holds).
    const auto post = [&](std::function<void()> step) {
        const std::vector<int> fds = plugInDescriptors(hostOwn);
        if (ready && !fds.empty())
            waitReadable(fds, 10000);
        bool ran = false;
        juce::MessageManager::callAsync([&, step] {
            step();
            ran = true;
        });
        runUntil([&] { return ran; }, 60000);
    };
    bool leftInLoop = false;
    post([&] {
        audio.reset();
        delete editor;
        editor = nullptr;
        if (together)
            plugIn.reset();
        else
            leftInLoop = !plugInDescriptors(hostOwn).empty();
    });
    if (!together)
    {
        runRound();
        post([&] { plugIn.reset(); });
    }
    // The host keeps its loop running a little while it quits.
    shellgui::pumpPending();
    if (leftInLoop)
    {
        std::fprintf(stderr, "descriptors of the plug-in were left in the host's loop after its editor closed\n");
        return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[2] : "";
    if (argc < 3 || (mode != "together" && mode != "apart") || std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "usage: %s <bundle> together|apart [any|ready|blank|ready-blank] [rounds]   (needs an X display)\n", argv[0]);
        return 2;
    }
    const std::string when = argc > 3 ? argv[3] : "";
    const bool ready = when.find("ready") != std::string::npos;
    const bool blank = when.find("blank") != std::string::npos;
    const int rounds = argc > 4 ? std::max(0, std::atoi(argv[4])) : 20;
    const std::filesystem::path home = vst3host::makeThrowAwayHome("/tmp/zv-quit-host-XXXXXX");
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI toolkit;
        // The host's main window, up before the plug-in loads.
        juce::Component mainWindow;
        mainWindow.setBounds(1000, 40, 240, 160);
        mainWindow.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        mainWindow.setVisible(true);
        shellgui::pumpPending();
        result = quit(argv[1], mode == "together", ready, blank, rounds);
        mainWindow.removeFromDesktop();
        shellgui::pumpPending();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
