#include "presets/ZvGenericPresetFilter.h"
#include "presets/ZvGenericPresetManager.h"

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
// count presets of product size spread over 100 User folders, written once per count.
class PresetLibrary
{
public:
    static const fs::path& get(int count)
    {
        static std::map<int, PresetLibrary> libraries;
        auto found = libraries.find(count);
        if (found == libraries.end())
            found = libraries.emplace(count, PresetLibrary(count)).first;
        return found->second.root;
    }

    PresetLibrary(PresetLibrary&& other) noexcept : root(std::move(other.root)) { other.root.clear(); }
    ~PresetLibrary()
    {
        std::error_code ec;
        if (!root.empty())
            fs::remove_all(root.parent_path(), ec);
    }

private:
    explicit PresetLibrary(int count)
    {
        std::string pattern = (fs::temp_directory_path() / "zvbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root = fs::path(pattern) / "user";
        std::mt19937 random(7);
        for (int i = 0; i < count; ++i)
        {
            ZvGenericPreset p;
            p.setManufacturerCode(fourCC("ZVL "));
            p.setProductCode(fourCC("GRLT"));
            p.setTypeCode(fourCC("****"));
            for (uint32_t k = 0; k < 16; ++k)
                p.setValue(fourCC("pa00") + k, double(random() % 1000) / 7.0);
            p.setPayload({ { "blend", 0.5 }, { "snapshots", { { "A", nlohmann::json::array({ 1, 2, 3 }) } } } });
            p.assignNewUID();
            const fs::path folder = root / ("Category " + std::to_string(i % 100));
            fs::create_directories(folder);
            FILE* file = std::fopen((folder / ("Preset " + std::to_string(random()) + ".zvpreset")).c_str(), "wb");
            if (file == nullptr)
                std::abort();
            StdFileStream stream(file);
            p.writeToStream(stream);
        }
    }

    fs::path root;
};

struct Scanned
{
    explicit Scanned(int count) : filter(fourCC("ZVL "), fourCC("GRLT"), fourCC("****"))
    {
        filter.setAcceptAnyManufacturer(true);
        filter.setAcceptAnyProduct(true);
        filter.setAcceptAnyType(true);
        const fs::path user = PresetLibrary::get(count);
        manager.setFilter(&filter);
        manager.setRootPaths(user.parent_path() / "factory", user);
        manager.rescan();
    }
    ZvGenericPresetFilter filter;
    ZvGenericPresetManager manager;
};

// A full rescan (as the header and the browser run it): list, filter, read and index every file.
void presetRescan(benchmark::State& state)
{
    Scanned scanned(int(state.range(0)));
    for (auto _ : state)
    {
        scanned.manager.rescan();
        benchmark::DoNotOptimize(scanned.manager.getNumPresets());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(presetRescan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// Lookups of every preset by unique id and by (category, index), through the record cache.
void presetLookupById(benchmark::State& state)
{
    Scanned scanned(int(state.range(0)));
    std::vector<SettingLocator> locators;
    for (int i = 0; i < scanned.manager.getNumPresets(); ++i)
        locators.push_back(scanned.manager.getPresetLocator(i));
    std::size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scanned.manager.getPreset(locators[next]));
        next = (next + 1) % locators.size();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(presetLookupById)->Arg(1000)->Arg(10000)->Complexity();

void presetLookupByCategory(benchmark::State& state)
{
    Scanned scanned(int(state.range(0)));
    std::vector<SettingLocator> positions;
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
    std::mt19937 random(3);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::shuffle(paths.begin(), paths.end(), random);
        state.ResumeTiming();
        std::sort(paths.begin(), paths.end(), ZvGenericPresetManager::displayPathLess);
        benchmark::DoNotOptimize(paths.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(presetFlatListSort)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);
}
