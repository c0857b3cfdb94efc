/*
 * Times the preset manager's rescan, its two kinds of lookup and the sort of display paths against
 * the size of the library. Each benchmark builds a scanned library of the size given by its
 * argument before the timed loop, gathers there the keys or paths it needs, and then repeats one
 * operation. The size is also passed on as N, so that a growth curve can be fitted over 1000 and
 * 10000 presets.
 */
#include "bench/PresetLibrary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

namespace fs = std::filesystem;

namespace
{
using zvbench::Scanned;
// A full rescan (as the header and the browser run it): list, filter, read and index every file.
void presetRescan(benchmark::State& state)
{
    Scanned scanned(int(state.range(0)));
    for (auto _ : state)
    {
        scanned.manager.rescan();
        // Keeps the compiler from dropping the result as unused.
        benchmark::DoNotOptimize(scanned.manager.getNumPresets());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(presetRescan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// The same over a library whose files hold no id and cannot be rewritten.
void presetRescanWithoutIds(benchmark::State& state)
{
    Scanned scanned(int(state.range(0)), false);
    for (auto _ : state)
    {
        scanned.manager.rescan();
        benchmark::DoNotOptimize(scanned.manager.getNumPresets());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(presetRescanWithoutIds)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// Lookups of every preset by unique id and by (category, index), through the record cache.
void presetLookupById(benchmark::State& state)
{
    Scanned scanned(int(state.range(0)));
    // Collected up front, so that the loop times getPreset and not the making of locators.
    std::vector<SettingLocator> locators;
    for (int i = 0; i < scanned.manager.getNumPresets(); ++i)
        locators.push_back(scanned.manager.getPresetLocator(i));
    std::size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scanned.manager.getPreset(locators[next]));
        // Walks the library in order and wraps: with 1000 presets, 999 is followed by 0. The list
        // must not be empty, since the remainder divides by its size.
        next = (next + 1) % locators.size();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(presetLookupById)->Arg(1000)->Arg(10000)->Complexity();

void presetLookupByCategory(benchmark::State& state)
{
    Scanned scanned(int(state.range(0)));
    std::vector<SettingLocator> positions;
    // Here the pair holds a category and an index within it, not a preset's id; the loop passes
    // the two on separately.
    for (int i = 0; i < scanned.manager.getNumPresets(); ++i)
        positions.push_back(scanned.manager.getCategoryPosition(0, scanned.manager.getPresetLocator(i)));
    std::size_t next = 0;
    for (auto _ : state)
    {
        const SettingLocator& p = positions[next];
        benchmark::DoNotOptimize(scanned.manager.getPresetName(p.first, int(p.second)));
        next = (next + 1) % positions.size();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(presetLookupByCategory)->Arg(1000)->Arg(10000)->Complexity();

// The flat list's sort of every display path.
void presetFlatListSort(benchmark::State& state)
{
    Scanned scanned(int(state.range(0)));
    std::vector<std::string> paths;
    for (int i = 0; i < scanned.manager.getNumPresets(); ++i)
        paths.push_back(scanned.manager.getPresetItem(i)->getDisplayPath());
    // The fixed seed gives each run the same series of shuffles, so runs stay comparable.
    std::mt19937 random(3);
    for (auto _ : state)
    {
        // The sort leaves the paths ordered, so they are shuffled again before each pass, with the
        // clock stopped; otherwise every pass after the first would time sorted input.
        state.PauseTiming();
        std::shuffle(paths.begin(), paths.end(), random);
        state.ResumeTiming();
        std::sort(paths.begin(), paths.end(), ZvGenericPresetManager::displayPathLess);
        benchmark::DoNotOptimize(paths.data());
    }
    state.SetComplexityN(state.range(0));
}
// The fit is set to N log N, as expected of a comparison sort; the other benchmarks let the
// library pick the curve.
BENCHMARK(presetFlatListSort)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);
}
