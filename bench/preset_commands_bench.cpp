#include "bench/PresetLibrary.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using zvbench::Scanned;

// What Save and Rename of one User preset cost the message thread, the list brought up to date after each:
// with 10 presets as with 10,000 the command should cost about the same.
void presetCommandSave(benchmark::State& state)
{
    Scanned scanned(int(state.range(0)));
    ZvGenericPresetManager& manager = scanned.manager;
    const SettingLocator locator = manager.getPresetLocator(manager.getNumPresets() / 2);
    ZvGenericPreset record = *manager.getPreset(locator);
    double value = 0;
    for (auto _ : state)
    {
        record.setValue(fourCC("pa00"), value += 1);
        if (!manager.savePreset(locator, record))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(presetCommandSave)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

void presetCommandRename(benchmark::State& state)
{
    Scanned scanned(int(state.range(0)));
    ZvGenericPresetManager& manager = scanned.manager;
    const SettingLocator locator = manager.getPresetLocator(manager.getNumPresets() / 2);
    const std::string name = manager.getPresetName(locator);
    bool renamed = false;
    for (auto _ : state)
    {
        renamed = !renamed;
        if (!manager.renamePreset(locator, renamed ? name + " renamed" : name))
            state.SkipWithError("rename failed");
    }
}
BENCHMARK(presetCommandRename)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);
}
