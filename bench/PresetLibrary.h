#pragma once

// A throw-away preset library for the benchmarks: count presets over 100 User folders, written once per
// count (with ids, or without as an old or foreign library holds them) and removed at exit; and a manager
// that has scanned it.

#include "presets/ZvGenericPresetFilter.h"
#include "presets/ZvGenericPresetManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <utility>

namespace zvbench
{
namespace fs = std::filesystem;

// count presets of product size spread over 100 User folders, written once per count.
class PresetLibrary
{
public:
    static const fs::path& get(int count, bool withIds = true)
    {
        static std::map<std::pair<int, bool>, PresetLibrary> libraries;
        auto found = libraries.find({ count, withIds });
        if (found == libraries.end())
            found = libraries.emplace(std::pair(count, withIds), PresetLibrary(count, withIds)).first;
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
    PresetLibrary(int count, bool withIds)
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
            if (withIds)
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
    // Without ids the files are taken for read-only ones: the manager's writer refuses them.
    explicit Scanned(int count, bool withIds = true) : filter(fourCC("ZVL "), fourCC("GRLT"), fourCC("****"))
    {
        filter.setAcceptAnyManufacturer(true);
        filter.setAcceptAnyProduct(true);
        filter.setAcceptAnyType(true);
        const fs::path user = PresetLibrary::get(count, withIds);
        if (!withIds)
            manager.setRecordWriter([](const ZvGenericPreset&, const fs::path&) { return false; });
        manager.setFilter(&filter);
        manager.setRootPaths(user.parent_path() / "factory", user);
        manager.rescan();
    }
    ZvGenericPresetFilter filter;
    ZvGenericPresetManager manager;
};

} // namespace zvbench
