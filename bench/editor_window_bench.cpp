// The VST3 editor view in this process with a host's run loop and a real X11 parent window: the time to open
// it (create, attach, first paint of the editor) and the message thread's CPU time per second while it is
// open and idle. Needs an X display (xvfb-run); skipped without one.
#include "bench/GroltEditorRig.h"
#include "shells/gui/ZvShell_ViewComponent.h"
#include "shells/vst3/ZvShellVST3.h"
#include "shells/vst3/ZvVST3Editor.h"
#include "tests/shells/gui/ShellGuiTestSupport.h"
#include "tests/shells/gui/XServerProbe.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct EditorRig
{
    EditorRig()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        shell = new ZvShellVST3();
        shell->initialize(nullptr);
        ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
        shell->setupProcessing(setup);
        frame = new shellgui::TestFrame();
        parent = x.createTopLevel(800, 600);
    }
    ~EditorRig()
    {
        shell->terminate();
        shell->release();
        frame->release();
        x.destroy(parent);
    }
    ZvVST3Editor* open()
    {
        auto* editor = static_cast<ZvVST3Editor*>(shell->createView("editor"));
        editor->setFrame(frame);
        editor->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID);
        return editor;
    }
    static void close(ZvVST3Editor* editor) { groltbench::Vst3EditorRig::close(editor); }
    static TestPlugInEditor* shown(ZvVST3Editor* editor)
    {
        return dynamic_cast<TestPlugInEditor*>(editor->getViewComponent()->getPlugInUI());
    }

    shellgui::TestEditorScope editors;
    shellgui::XServerProbe x;
    ZvShellVST3* shell = nullptr;
    shellgui::TestFrame* frame = nullptr;
    unsigned long parent = 0;
};

void BM_Vst3EditorOpenToFirstPaint(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    EditorRig rig;
    for (auto _ : state)
    {
        ZvVST3Editor* editor = rig.open();
        shellgui::pumpUntil([&] { return EditorRig::shown(editor)->paintCount > 0; });
        state.PauseTiming();
        EditorRig::close(editor);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Vst3EditorOpenToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_Vst3EditorIdleMessageThreadCost(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    EditorRig rig;
    ZvVST3Editor* editor = rig.open();
    shellgui::pumpUntil([&] { return EditorRig::shown(editor)->paintCount > 0; });
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        // One second of the host's loop: the message thread works only when the editor asks for it.
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        shellgui::pumpUntil([&] { return std::chrono::steady_clock::now() - start >= std::chrono::seconds(1); },
                            1000000);
        cpu += threadCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["cpu_ms_per_s"] = 1000.0 * cpu / wall;
    EditorRig::close(editor);
}
BENCHMARK(BM_Vst3EditorIdleMessageThreadCost)->Unit(benchmark::kMillisecond)->Iterations(3);
}
