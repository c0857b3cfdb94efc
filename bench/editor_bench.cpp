// The table-built editor at the product's size (34 areas, 12 of them with a companion readout: 46 widgets):
// building and initializing it, and one meter tick.

#include "editor/ZvLayoutRecords.h"
#include "editor/ZvWidgetPluginUI.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "widgets/knobs/ZvKnobStripWidget.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace
{
// Descriptors are given the addresses of single elements here, not copies of the ids, so these
// arrays need static storage. The last entry repeats "osc1", so the areas built from entries 12
// and 15 carry the same parameter id.
const std::uint32_t kIds[] = {zvFourCC("afre"), zvFourCC("sfre"), zvFourCC("dafr"), zvFourCC("dsfr"),
                              zvFourCC("attk"), zvFourCC("rlse"), zvFourCC("patt"), zvFourCC("prls"),
                              zvFourCC("wetd"), zvFourCC("gain"), zvFourCC("mgan"), zvFourCC("dmgn"),
                              zvFourCC("osc1"), zvFourCC("osc2"), zvFourCC("mbyp"), zvFourCC("osc1")};
const std::uint32_t kOut[] = {zvFourCC("out ")}, kOut2[] = {zvFourCC("out2")}, kPitch[] = {zvFourCC("ptch")};
const ZvKnobStyleRecord kKnob{8, 1, 0, 0, 0, 0, 0.0f, 0.0f, 2, 1, 127};

// Areas and descriptors grow in step through add(), and the constructor closes both with a zero
// row. The sizes passed on by Rig::make() count that row: 35 for 34 areas.
struct ProductSizeTables
{
    std::vector<TezControlAreaDescriptor> areas;
    std::vector<ZvWidgetDescriptor> descriptors;
    std::vector<ZvControlHelpText> help{{0, 0, nullptr}};

    void add(int type, int top, int left, int w, int h, const std::uint32_t* params, const std::uint32_t* meters,
             const void* style = nullptr)
    {
        // Taken before the push_back below changes the size, so the first area gets 0x41000000 and
        // the 34th 0x41000021. Area and descriptor share the id.
        const auto id = 0x41000000u + static_cast<std::uint32_t>(areas.size()); // 'A' plus a number
        areas.push_back({id, top, left, w, h});
        // Each id pointer stands for one id at most: null gives a count of 0, anything else a
        // count of 1.
        descriptors.push_back({id, type, "", style, params ? 1u : 0u, params, meters ? 1u : 0u, meters, 0, {}});
    }
    ProductSizeTables()
    {
        // Two rows of five: i = 7 lands at top 60 + 1 * 150 = 210, left 20 + 2 * 110 = 240.
        for (int i = 0; i < 10; ++i)
            add(31, 60 + (i / 5) * 150, 20 + (i % 5) * 110, 80, 100, &kIds[i], nullptr, &kKnob);
        add(21, 372, 40, 45, 304, &kIds[10], nullptr);
        add(21, 372, 140, 45, 304, &kIds[11], nullptr);
        for (int i = 0; i < 4; ++i)
            add(2, 360 + i * 40, 300, 60, 24, &kIds[12 + i], nullptr);
        add(17, 60, 676, 20, 300, nullptr, kOut);
        add(17, 60, 704, 20, 300, nullptr, kOut2);
        add(36, 420, 400, 340, 200, nullptr, kPitch);
        add(17, 420, 700, 20, 200, nullptr, kOut);
        add(19, 60, 687, 12, 300, nullptr, nullptr);
        add(19, 420, 688, 12, 200, nullptr, nullptr);
        for (int i = 0; i < 6; ++i)
            add(6, 640, 20 + i * 120, 100, 16, nullptr, nullptr);
        for (int i = 0; i < 5; ++i)
            add(12, 10 + i * 130, 10, 755, 120, nullptr, nullptr);
        add(18, 10, 600, 150, 40, nullptr, nullptr);
        areas.push_back({0, 0, 0, 0, 0});
        descriptors.push_back({0, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, {}});
    }
};

// Member order matters: plugIn's initializer uses group and environment. The destructor body
// destroys the plug-in while both still exist. An editor from make() must go before its Rig, since
// it was built on the Rig's plug-in and table pointers.
struct Rig
{
    juce::ScopedJuceInitialiser_GUI gui;
    VekPlugInEnvironment environment;
    std::unique_ptr<IVekPlugInTypeGroup> group{createGroltPlugInTypeGroup(&environment)};
    IVekPlugIn* plugIn = group->getType(1)->instantiatePlugIn(&environment, nullptr);
    ProductSizeTables tables;
    ~Rig() { plugIn->destroy(); }

    std::unique_ptr<ZvWidgetPluginUI> make()
    {
        auto ui = std::make_unique<ZvWidgetPluginUI>(
            plugIn, &environment, ZvControlAreaTable{tables.areas.data(), tables.areas.size()},
            ZvWidgetDescriptorTable{tables.descriptors.data(), tables.descriptors.size()},
            ZvHelpTextTable{tables.help.data(), tables.help.size()});
        ui->setScale(1.2f);
        ui->Initialize();
        return ui;
    }
};
} // namespace

static void BM_EditorBuildProductSizeTable(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
    {
        // The editor dies at the end of each pass, so its teardown is timed along with its
        // building.
        auto ui = rig.make();
        benchmark::DoNotOptimize(ui->getWidgets().size());
    }
    // Builds one more editor outside the timed loop, only to count its widgets.
    state.counters["widgets"] = static_cast<double>(rig.make()->getWidgets().size());
}
BENCHMARK(BM_EditorBuildProductSizeTable)->Unit(benchmark::kMicrosecond);

static void BM_EditorMeterTick(benchmark::State& state)
{
    Rig rig;
    auto ui = rig.make();
    // An untimed first tick keeps any one-off work out of the measurement.
    ui->UpdateMeters();
    for (auto _ : state)
        ui->UpdateMeters();
    state.counters["live"] = static_cast<double>(ui->getLiveWidgets().size());
}
BENCHMARK(BM_EditorMeterTick)->Unit(benchmark::kMicrosecond);
