// The build's install into a throw-away root (DESTDIR): each plug-in id once per format folder, the VST3 classes
// read from every bundle in the VST3 folder and the VST2 ids from every module in the VST2 folder; the bundle an
// earlier install left in the VST3 folder goes, the user's own files stay.
#include "tools/render/ZvVst2Host.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
__attribute__((no_sanitize("vptr"))) void releaseObject(Steinberg::FUnknown* o) { o->release(); }

// The audio classes a bundle's factory serves, as 32 hexadecimal digits, loaded as a host loads it.
std::vector<std::string> vst3ClassIds(const fs::path& bundle)
{
    static juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.string());
    const fs::path binary = bundle / "Contents/x86_64-linux" / (bundle.stem().string() + ".so");
    void* handle = dlopen(binary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
    {
        ADD_FAILURE() << bundle << " was not loaded";
        return {};
    }
    using Get = Steinberg::IPluginFactory* (*)();
    auto get = reinterpret_cast<Get>(dlsym(handle, "GetPluginFactory"));
    Steinberg::IPluginFactory* factory = get != nullptr ? get() : nullptr;
    std::vector<std::string> ids;
    for (int i = 0; factory != nullptr && i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info{};
        if (factory->getClassInfo(i, &info) != Steinberg::kResultOk ||
            std::string(info.category) != "Audio Module Class")
            continue;
        char cid[33] = {};
        Steinberg::FUID(info.cid).toString(cid);
        ids.emplace_back(cid);
    }
    if (factory != nullptr)
        releaseObject(factory);
    dlclose(handle);
    return ids;
}

std::int32_t vst2Id(const fs::path& module)
{
    std::string error;
    auto host = ZvVst2Host::load(module.string(), error);
    EXPECT_NE(host, nullptr) << module << ": " << error;
    return host != nullptr ? host->effect()->uniqueId : 0;
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

struct Stage
{
    Stage()
    {
        std::string pattern = (fs::temp_directory_path() / "zv-install-XXXXXX").string();
        root = mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
    }
    ~Stage()
    {
        std::error_code ignored;
        if (!root.empty())
            fs::remove_all(root, ignored);
    }
    // An installed folder below the throw-away root.
    fs::path operator()(const char* folder) const { return root / fs::path(folder).relative_path(); }
    bool install() const
    {
        const std::string command = "DESTDIR='" + root.string() + "' '" ZV_CMAKE_COMMAND "' --install '" ZV_BUILD_DIR
                                    "' >'" + (root / "install.log").string() + "' 2>&1";
        return std::system(command.c_str()) == 0;
    }
    std::string log() const
    {
        std::ifstream in(root / "install.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root;
};
}

TEST(InstallLayout, EachPlugInIdOncePerFormatFolderAndTheEarlierDuplicateRemoved)
{
    const Stage stage;
    ASSERT_FALSE(stage.root.empty());
    const fs::path vst3 = stage(ZV_VST3_INSTALL_DIR), vst2 = stage(ZV_VST2_INSTALL_DIR);
    const fs::path combined = stage(ZV_COMBINED_INSTALL_DIR) / "ZvGrolt_v4.vst3";
    ASSERT_NE(fs::path(ZV_COMBINED_INSTALL_DIR), fs::path(ZV_VST3_INSTALL_DIR));
    ASSERT_NE(fs::path(ZV_COMBINED_INSTALL_DIR), fs::path(ZV_VST2_INSTALL_DIR));

    // What an earlier install left (the combined bundle in the VST3 folder) and what the user keeps there.
    const fs::path stale = vst3 / "ZvGrolt_v4.vst3";
    fs::create_directories(stale / "Contents/x86_64-linux");
    fs::copy_file(ZV_GROLT_COMBINED_MODULE, stale / "Contents/x86_64-linux/ZvGrolt_v4.so");
    writeFile(stale / "Contents/Resources/old.png", "old");
    const fs::path mine[] = {vst3 / "Mine.vst3/Contents/x86_64-linux/Mine.so", vst3 / "ZvGrolt_v4.vst3.txt",
                             vst2 / "notes.txt"};
    for (const auto& file : mine)
        writeFile(file, "the user's");

    ASSERT_TRUE(stage.install()) << stage.log();
    EXPECT_FALSE(fs::exists(stale)) << stage.log();
    for (const auto& file : mine)
        EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(combined / "Contents/x86_64-linux/ZvGrolt_v4.so"));
    EXPECT_TRUE(fs::exists(vst2 / "ZvGrolt_v4_VST2.resources/GroltLogoForDark.png"));

    std::map<std::string, std::vector<std::string>> bundlesByClass;
    for (const auto& entry : fs::directory_iterator(vst3))
        if (entry.path().extension() == ".vst3" && entry.path().filename() != "Mine.vst3")
            for (const auto& id : vst3ClassIds(entry.path()))
                bundlesByClass[id].push_back(entry.path().filename().string());
    ASSERT_EQ(bundlesByClass.size(), 1u);
    for (const auto& [id, bundles] : bundlesByClass)
        EXPECT_EQ(bundles, std::vector<std::string>{"ZvGrolt_v4_VST3.vst3"}) << id;

    std::map<std::int32_t, std::vector<std::string>> modulesById;
    for (const auto& entry : fs::recursive_directory_iterator(vst2))
        if (entry.path().extension() == ".so")
            modulesById[vst2Id(entry.path())].push_back(entry.path().filename().string());
    ASSERT_EQ(modulesById.size(), 1u);
    for (const auto& [id, modules] : modulesById)
        EXPECT_EQ(modules, std::vector<std::string>{"ZvGrolt_v4_VST2.so"}) << id;

    // Why the combined module stays out of both: it answers the same VST3 class and VST2 id.
    EXPECT_EQ(vst3ClassIds(combined), std::vector<std::string>{bundlesByClass.begin()->first});
    EXPECT_EQ(vst2Id(combined / "Contents/x86_64-linux/ZvGrolt_v4.so"), modulesById.begin()->first);

    // A second install over the first changes nothing of that.
    ASSERT_TRUE(stage.install()) << stage.log();
    EXPECT_FALSE(fs::exists(stale));
    for (const auto& file : mine)
        EXPECT_TRUE(fs::exists(file)) << file;
}
