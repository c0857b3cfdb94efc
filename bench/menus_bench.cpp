#include "bench/PresetLibrary.h"

#include "widgets/menus/ZvNativePopupMenuTarget.h"

#include <benchmark/benchmark.h>

namespace
{
// What a click on the preset menu does before the menu shows: rescan both trees, build the native menu
// tree and turn it into the toolkit's menu (presetRescan alone is in presets_bench.cpp).
void presetMenuBuild(benchmark::State& state)
{
    zvbench::Scanned scanned(int(state.range(0)));
    for (auto _ : state)
    {
        ZvNativePopupMenuTarget target(std::make_unique<ZvNativePopupMenu>());
        PresetPopupMenuBuilder::buildPresetMenu(scanned.manager, target);
        const auto menu = target.getMenu().toPopupMenu();
        benchmark::DoNotOptimize(menu.getNumItems());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(presetMenuBuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
} // namespace
