#include "bench/PresetLibrary.h"
#include "bench/ScopedEnvironment.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "editor/ZvPlugInGenericUI.h"
#include "editor/browser/ZvPresetSelector.h"
#include "editor/header/ZvShellPlugInViewHeader.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// The view header over a product plug-in and its editor, its preset server pointed at a library of count
// presets in 100 folders.
struct HeaderRig
{
    explicit HeaderRig(int count)
    {
        editor->Initialize();
        header.setSize(600, 80);
        header.setPlugInUI(editor.get(), nullptr, 0);
        pointAt(count);
    }
    ~HeaderRig()
    {
        header.setPlugInUI(nullptr, nullptr, -1);
        editor.reset();
        plugIn->destroy();
    }
    void pointAt(int count)
    {
        const auto user = zvbench::PresetLibrary::get(count);
        header.getPresetManager()->setRootPaths(user.parent_path() / "factory", user);
        header.getPresetManager()->rescan();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    VekPlugInEnvironment environment;
    std::unique_ptr<IVekPlugInTypeGroup> group{ createGroltPlugInTypeGroup(&environment) };
    IVekPlugIn* plugIn = group->getType(1)->instantiatePlugIn(&environment, nullptr);
    std::unique_ptr<ZvPlugInGenericUI> editor = std::make_unique<ZvPlugInGenericUI>(plugIn, &environment);
    ZvShellPlugInViewHeader header;
};

// What a click on the header's preset readout does before the browser shows: the browser's category and
// preset lists built from the header's scanned preset server.
void headerPresetBrowserBuild(benchmark::State& state)
{
    HeaderRig rig(int(state.range(0)));
    for (auto _ : state)
    {
        ZvPresetSelector browser(&rig.header, 580, 336);
        benchmark::DoNotOptimize(browser.getNumChildComponents());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(headerPresetBrowserBuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// A new editor in the header: a new preset server scanning the whole library.
void headerAttachAndScan(benchmark::State& state)
{
    HeaderRig rig(int(state.range(0)));
    for (auto _ : state)
    {
        rig.header.setPlugInUI(nullptr, nullptr, -1);
        rig.header.setPlugInUI(rig.editor.get(), nullptr, 0);
        rig.pointAt(int(state.range(0)));
        benchmark::DoNotOptimize(rig.header.getPresetManager()->getNumPresets());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(headerAttachAndScan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// An editor's open in the header over a user's library of count presets in the data home, as a shell opens
// it (the message thread's part): the first open of the library in the process (a data home not listed yet)
// is the iteration's time, the reopen (the kept list) a counter; each waits for the scan after the open.
void headerOpenWithLibrary(benchmark::State& state)
{
    const auto library = zvbench::PresetLibrary::get(int(state.range(0)));
    HeaderRig rig(0);
    rig.header.setPlugInUI(nullptr, nullptr, -1);
    double reopen = 0.0;
    int round = 0;
    zvbench::ScopedEnvironment environment;
    for (auto _ : state)
    {
        // A data home of its own per round: the process has not listed it.
        const auto home = library.parent_path() / ("home-" + std::to_string(round++));
        std::filesystem::create_directories(home / "data/Corvane/ZvPresets");
        // An empty factory library, found before the system's.
        std::filesystem::create_directories(home / "factory/Corvane/ZvPresets/Grolt");
        std::error_code ec;
        std::filesystem::create_directory_symlink(library, home / "data/Corvane/ZvPresets/Grolt", ec);
        environment.set("XDG_DATA_HOME", (home / "data").string());
        environment.set("XDG_DATA_DIRS", (home / "factory").string());
        const auto openOnce = [&] {
            const auto start = std::chrono::steady_clock::now();
            rig.header.setPlugInUI(rig.editor.get(), nullptr, 0);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (!rig.header.getPresetManager()->waitForScan(std::chrono::minutes(5)))
                state.SkipWithError("the scan did not end");
            rig.header.setPlugInUI(nullptr, nullptr, -1);
            return took.count();
        };
        state.SetIterationTime(openOnce());
        reopen += openOnce();
    }
    state.counters["reopen_ms"] = reopen * 1e3 / double(state.iterations());
}
BENCHMARK(headerOpenWithLibrary)->Arg(0)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The header's next-preset button: find the current preset in the list, load the next, refresh the readout.
void headerNextPreset(benchmark::State& state)
{
    HeaderRig rig(int(state.range(0)));
    for (auto _ : state)
    {
        rig.header.stepPreset(1);
        benchmark::DoNotOptimize(rig.header.getCurrentPresetName());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(headerNextPreset)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();
} // namespace
