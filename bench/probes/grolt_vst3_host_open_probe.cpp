// The product editor as a host like the toolkit's own plug-in host opens it, through the toolkit's VST3
// hosting in one fresh process: the bundle loaded and made, prepared, audio blocks in real time on a thread
// of their own, the editor opened a while later and opened again after each close.
// Prints per open "create_cpu_ms create_wall_ms show_cpu_ms show_wall_ms start end create_faults show_faults
// settled_wall_ms settled_cpu_ms close_wall_ms close_cpu_ms": create is createEditorIfNeeded, show from adding
// the host's window to the desktop until the screen shows the editor's pixels (looked at after every message
// the loop dispatches); settled, from the open's start until the end of the last message that took 2 ms or more
// of the message thread within 250 ms after the editor showed (the open's work done); close, deleting the host's
// window with the editor. CPU and page faults (minor and major) are the host's message thread's, where the
// plug-in's editor runs (the host's run loop).
// With "play", prints instead "<host window %> <editor open %> <host window, process %> <editor open,
// process %>": the message thread's share of a core while audio plays, with an empty host window and with
// the editor open, `seconds` each in turn for `rounds` rounds (a new editor each round); then the same for
// every thread of the process but the audio thread.
// With "window", the host's own window for an editor without one in it, against the reopen it holds: the editor
// opened and closed once, then for `rounds` rounds the host's window alone (opaque, filled black, with the
// embedding window an editor goes into, as the toolkit's hosting makes it), from adding it to the desktop until
// the X server has done its requests, and a reopen as above; prints per round "<window wall ms> <window CPU ms>
// <reopen wall ms> <reopen CPU ms>". What the host's window alone takes is the least any editor's open can.
// With a fifth argument "main", the host shows a main window of its own before it loads the plug-in, as a
// host's application does at its start (its toolkit's desktop made then, not by the first open).
// Usage: zv_grolt_vst3_host_open_probe <bundle> [opens] [ms before the first open] [ms between opens] [main]
//        zv_grolt_vst3_host_open_probe <bundle> play [seconds] [rounds]
//        zv_grolt_vst3_host_open_probe <bundle> window [rounds] [main]
// Needs an X display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "tests/shells/vst3/Vst3EditorHost.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <poll.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}
#include <pthread.h>
#include <sys/resource.h>

namespace
{

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

long threadPageFaults()
{
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    return r.ru_minflt + r.ru_majflt;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The host's loop: what is ready, then a wait of at most 1 ms for the next event (no busy loop, and a
// finished paint is seen within a millisecond).
void runLoopOnce()
{
    shellgui::pumpPending();
    std::vector<pollfd> fds;
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        fds.push_back({fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), 1);
}

void runLoopFor(double seconds)
{
    const double until = wallSeconds() + seconds;
    while (wallSeconds() < until)
        runLoopOnce();
}

using PacedAudio = vst3host::AudioThread;

// The host's window for the editor, on the desktop as a top-level window.
struct HostWindow
{
    juce::AudioProcessorEditor* editor = nullptr;

    void show()
    {
        editor->setTopLeftPosition(20, 20);
        editor->addToDesktop(0);
        editor->setVisible(true);
    }
    void close()
    {
        // The toolkit's embedding posts calls to itself for the plug-in window's moves: they run first.
        shellgui::pumpPending();
        shellgui::pumpPending();
        delete editor;
        editor = nullptr;
        shellgui::pumpPending();
    }
};

// The screen shows the editor: a row through its controls holds many colours (an unpainted window one).
bool editorShows(shellgui::XServerProbe& x, juce::Component& window)
{
    const auto handle = shellgui::XServerProbe::windowOf(window);
    if (handle == 0 || window.getHeight() < 500)
        return false;
    return x.differentColours(handle, {0, 480, std::min(window.getWidth(), 900), 1}) > 16;
}

void throwAwayHome()
{
    char pattern[] = "/tmp/zv-open-probe-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (root == nullptr)
        return;
    for (const auto& [name, sub] : {std::pair{"HOME", "home"}, std::pair{"XDG_STATE_HOME", "home/.local/state"},
                                    std::pair{"XDG_CONFIG_HOME", "home/.config"},
                                    std::pair{"XDG_CACHE_HOME", "home/.cache"}})
    {
        const auto path = std::filesystem::path(root) / sub;
        std::filesystem::create_directories(path);
        setenv(name, path.c_str(), 1);
    }
}

// The host's own window for an editor, as the toolkit's hosting makes it, with no editor in it.
class EmptyHostWindow final : public juce::Component
{
public:
    EmptyHostWindow()
    {
        setOpaque(true);
        addAndMakeVisible(embedding);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    void resized() override { embedding.setBounds(getLocalBounds()); }

private:
    juce::XEmbedComponent embedding{true, false};
};

// The host's window alone of `size`, from adding it to the desktop until the X server has done the host's
// requests (its picture drawn, the embedding window mapped; what shows there is an editor's to draw): wall and
// CPU ms.
std::pair<double, double> emptyWindowShown(juce::Rectangle<int> size)
{
    EmptyHostWindow window;
    window.setBounds(size.withPosition(20, 20));
    window.setVisible(true);
    const double c0 = threadCpuSeconds(), w0 = wallSeconds();
    window.addToDesktop(0);
    XSync(juce::XWindowSystem::getInstance()->getDisplay(), False);
    // The embedding window goes first, then the window, as in the toolkit's hosting.
    return {1e3 * (wallSeconds() - w0), 1e3 * (threadCpuSeconds() - c0)};
}

int opens(juce::AudioPluginInstance& plugIn, int count, int firstMs, int betweenMs, int windowRounds = 0)
{
    shellgui::XServerProbe x;
    PacedAudio audio(plugIn, PacedAudio::Pace::soundCard);
    runLoopFor(firstMs * 1e-3);
    juce::Rectangle<int> editorSize;
    const bool againstWindow = windowRounds > 0;
    if (againstWindow)
        count = windowRounds + 1;
    for (int i = 0; i < count; ++i)
    {
        std::pair<double, double> empty{0.0, 0.0};
        if (againstWindow && i > 0)
        {
            empty = emptyWindowShown(editorSize);
            runLoopFor(betweenMs * 1e-3);
        }
        HostWindow host;
        const long f0 = threadPageFaults();
        const double c0 = threadCpuSeconds(), w0 = wallSeconds();
        host.editor = plugIn.createEditorIfNeeded();
        const double c1 = threadCpuSeconds(), w1 = wallSeconds();
        const long f1 = threadPageFaults();
        if (host.editor == nullptr)
            return 1;
        host.show();
        while (!editorShows(x, *host.editor))
        {
            if (wallSeconds() - w1 > 20.0)
            {
                std::fprintf(stderr, "the editor never showed\n");
                return 1;
            }
            if (!juce::dispatchNextMessageOnSystemQueue(true))
                runLoopOnce();
        }
        const double c2 = threadCpuSeconds(), w2 = wallSeconds();
        const long f2 = threadPageFaults();
        double settledWall = w2, settledCpu = c2;
        while (wallSeconds() - w2 < 0.25)
        {
            const double before = threadCpuSeconds();
            if (!juce::dispatchNextMessageOnSystemQueue(true))
            {
                runLoopOnce();
                continue;
            }
            if (threadCpuSeconds() - before >= 2e-3)
            {
                settledWall = wallSeconds();
                settledCpu = threadCpuSeconds();
            }
        }
        const double c3 = threadCpuSeconds(), w3 = wallSeconds();
        editorSize = host.editor->getLocalBounds();
        host.close();
        const double c4 = threadCpuSeconds(), w4 = wallSeconds();
        if (againstWindow)
        {
            if (i > 0)
                std::printf("%.3f %.3f %.3f %.3f\n", empty.first, empty.second, 1e3 * (w2 - w0), 1e3 * (c2 - c0));
            std::fflush(stdout);
            runLoopFor(betweenMs * 1e-3);
            continue;
        }
        // Then the open's start and end on the monotonic clock, to cut a profile recorded with it, and the faults.
        std::printf("%.3f %.3f %.3f %.3f %.6f %.6f %ld %ld %.3f %.3f %.3f %.3f\n", 1e3 * (c1 - c0), 1e3 * (w1 - w0),
                    1e3 * (c2 - c1), 1e3 * (w2 - w1), w0, w2, f1 - f0, f2 - f1, 1e3 * (settledWall - w0),
                    1e3 * (settledCpu - c0), 1e3 * (w4 - w3), 1e3 * (c4 - c3));
        std::fflush(stdout);
        runLoopFor(betweenMs * 1e-3);
    }
    return 0;
}

int play(juce::AudioPluginInstance& plugIn, double seconds, int rounds)
{
    shellgui::XServerProbe x;
    PacedAudio audio(plugIn, PacedAudio::Pace::soundCard);
    // The message thread's CPU seconds and the whole process's but the audio thread's, over `seconds`.
    struct Cost
    {
        double thread = 0.0, process = 0.0, wall = 0.0;
    };
    const auto measure = [seconds, &audio](Cost& into) {
        const double c0 = threadCpuSeconds(), p0 = processCpuSeconds() - audio.cpuSeconds(), w0 = wallSeconds();
        runLoopFor(seconds);
        into.wall += wallSeconds() - w0;
        into.thread += threadCpuSeconds() - c0;
        into.process += processCpuSeconds() - audio.cpuSeconds() - p0;
    };
    // The host's empty window (a plain window of the editor's size) and the open editor take turns, so that
    // what drifts over the process's life (the machine, the timers' phases, each open's own timers) falls on
    // both alike.
    Cost hostOnly, open;
    for (int round = 0; round < rounds; ++round)
    {
        juce::Component empty;
        empty.setBounds(20, 20, 930, 895);
        empty.addToDesktop(0);
        empty.setVisible(true);
        runLoopFor(0.5);
        measure(hostOnly);
        empty.removeFromDesktop();
        HostWindow host;
        host.editor = plugIn.createEditorIfNeeded();
        if (host.editor == nullptr)
            return 1;
        host.show();
        runLoopFor(1.0);
        measure(open);
        host.close();
    }
    std::printf("%.3f %.3f %.3f %.3f\n", 100.0 * hostOnly.thread / hostOnly.wall, 100.0 * open.thread / open.wall,
                100.0 * hostOnly.process / hostOnly.wall, 100.0 * open.process / open.wall);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr,
                     "usage: %s <bundle> [opens] [ms before the first open] [ms between opens]\n"
                     "       %s <bundle> play [seconds] [rounds]\n"
                     "       %s <bundle> window [rounds] [main]   (needs an X display)\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    throwAwayHome();
    const bool playing = argc > 2 && std::string(argv[2]) == "play";
    const bool againstWindow = argc > 2 && std::string(argv[2]) == "window";
    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI toolkit;
        std::unique_ptr<juce::Component> mainWindow;
        if ((argc > 5 && std::string(argv[5]) == "main") || (againstWindow && argc > 4 && std::string(argv[4]) == "main"))
        {
            mainWindow = std::make_unique<juce::Component>();
            mainWindow->setBounds(1000, 20, 400, 300);
            mainWindow->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            mainWindow->setVisible(true);
            runLoopFor(0.3);
        }
        auto plugIn = vst3host::load(argv[1]);
        if (plugIn == nullptr)
        {
            std::fprintf(stderr, "cannot load %s\n", argv[1]);
            return 1;
        }
        if (againstWindow)
            result = opens(*plugIn, 0, 1000, 300, argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
        else if (playing)
            result = play(*plugIn, argc > 3 ? std::max(0.5, std::atof(argv[3])) : 3.0,
                          argc > 4 ? std::max(1, std::atoi(argv[4])) : 1);
        else
            result = opens(*plugIn, argc > 2 ? std::max(1, std::atoi(argv[2])) : 1,
                           argc > 3 ? std::max(0, std::atoi(argv[3])) : 1000,
                           argc > 4 ? std::max(0, std::atoi(argv[4])) : 300);
        plugIn.reset();
        mainWindow.reset();
        shellgui::pumpPending();
    }
    return result;
}
