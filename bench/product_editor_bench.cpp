// The product editor: opening it as the editor host does (build, Initialize, every preference applied) for the
// mono and the stereo plug-in, with the toolkit's image cache warm or emptied first; and one paint of the whole
// editor at 120 % into an image at 1x and 2x pixels, dark brushed and highlighted gradient. Settings go to a
// throw-away folder.

#include "editor/product/ZvGroltUI.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "presets/ZvPreferenceTree.h"
#include "presets/ZvSettingsFiles.h"
#include "widgets/resources/ZvResources.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace
{
struct ProductRig
{
    explicit ProductRig(int channels)
    {
        static const bool once = [] {
            const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getNonexistentChildFile("zv_bench_settings", "", false);
            home.createDirectory();
            setenv("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
            setResourceFolderOverride(juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                                          .getParentDirectory()
                                          .getSiblingFile("resources"));
            return true;
        }();
        (void) once;
        plugIn = group->getType(channels - 1)->instantiatePlugIn(&environment, nullptr);
    }
    ~ProductRig() { plugIn->destroy(); }

    std::unique_ptr<ZvGroltUI> open()
    {
        auto ui = std::make_unique<ZvGroltUI>(plugIn, &environment);
        ui->Initialize();
        const ZvPreferenceTree copy = *ui->GetPreferencesPage();
        for (const auto& group : copy.getGroups())
            for (const auto& item : group.items)
                ui->ApplyPreference(item.key);
        ui->RefreshAllParameters();
        return ui;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    VekPlugInEnvironment environment;
    std::unique_ptr<IVekPlugInTypeGroup> group{createGroltPlugInTypeGroup(&environment)};
    IVekPlugIn* plugIn = nullptr;
};
} // namespace

// Arguments: channels (1, 2), cold image cache (0, 1).
static void BM_ProductEditorOpen(benchmark::State& state)
{
    ProductRig rig(static_cast<int>(state.range(0)));
    const bool cold = state.range(1) != 0;
    rig.open();
    for (auto _ : state)
    {
        if (cold)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();
        }
        auto ui = rig.open();
        benchmark::DoNotOptimize(ui->getWidgets().size());
        state.PauseTiming();
        ui.reset();
        state.ResumeTiming();
    }
    releaseSettingsFiles();
}
BENCHMARK(BM_ProductEditorOpen)->Args({1, 0})->Args({2, 0})->Args({1, 1})->Args({2, 1})->Unit(benchmark::kMillisecond);

// Arguments: pixel scale (1, 2), background mode (1 dark brushed, 4 highlighted gradient).
static void BM_ProductEditorPaint(benchmark::State& state)
{
    ProductRig rig(2);
    auto ui = rig.open();
    ui->setBackgroundMode(static_cast<int>(state.range(1)));
    const auto scale = static_cast<float>(state.range(0));
    juce::Image image(juce::Image::ARGB, static_cast<int>(ui->getWidth() * scale),
                      static_cast<int>(ui->getHeight() * scale), true);
    const auto paint = [&] {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        ui->paintEntireComponent(g, false);
    };
    paint();
    for (auto _ : state)
        paint();
    state.counters["pixels"] = static_cast<double>(image.getWidth()) * image.getHeight();
    ui.reset();
    releaseSettingsFiles();
}
BENCHMARK(BM_ProductEditorPaint)->Args({1, 1})->Args({2, 1})->Args({1, 4})->Args({2, 4})->Unit(benchmark::kMillisecond);
