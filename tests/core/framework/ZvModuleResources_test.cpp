#include "core/log/ZvDebugLog.h"
#include "core/framework/ZvModuleResources.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
// Captures the log lines written while it lives.
class LogCapture
{
public:
    LogCapture() : file(std::tmpfile()) { setLogSecondOutput(file, 0); }
    ~LogCapture()
    {
        setLogSecondOutput(nullptr, 0);
        std::fclose(file);
    }
    std::string text()
    {
        std::fflush(file);
        std::rewind(file);
        std::string all;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
            all += char(c);
        return all;
    }

private:
    std::FILE* file;
};
}

TEST(ZvModuleResources, BundleAndBareModulesHaveTheirFolders)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/p/Zv Grolt.vst3/Contents/x86_64-linux/Zv Grolt.so", "/p/Zv Grolt.vst3/Contents/Resources"},
        {"/p/Zv Grolt.vst3/Contents/aarch64-linux/ZvGrolt_v4.so", "/p/Zv Grolt.vst3/Contents/Resources"},
        {"/home/u/.vst/ZvGrolt_v4_VST2.so", "/home/u/.vst/ZvGrolt_v4_VST2.resources"},
        {"/home/u/.vst/.so", ""},
        {"/usr/bin/zv_render", ""},
        {"lib/Contents/x86_64-linux/a.so", ""},
        {"a.so", ""},
    };
    for (const auto& [module, folder] : cases)
        EXPECT_EQ(resourceFolderOfModule(module), folder) << module;
}

TEST(ZvModuleResources, FailedLookupsAreLogged)
{
    LogCapture log;
    // The test binary is neither in a bundle nor a bare module.
    EXPECT_EQ(moduleResourceFolder(), "");
    EXPECT_EQ(GetPathForResource("a.png"), kResourcePathFailed);
    EXPECT_NE(log.text().find("gBundleRef is NULL for 'a.png'\n"), std::string::npos) << log.text();

    zvtest::TempFolder folder;
    std::ofstream(folder.path() / "here.png") << "x";
    setResourceFolderForTesting(folder.path().c_str());
    EXPECT_EQ(GetPathForResource("here.png"), (folder.path() / "here.png").string());
    EXPECT_EQ(GetPathForResource("gone.png"), kResourcePathFailed);
    setResourceFolderForTesting(nullptr);
    EXPECT_NE(log.text().find("GetPathForResource: CFBundleCopyResourceURL failed for 'gone.png'\n"),
              std::string::npos);
    EXPECT_EQ(moduleResourceFolder(), "");
}

// A thread of the module that refuses a file while the process exits (an image worker its exit handler joins)
// finds the folder and the list of refused files whole, however late they were first used.
TEST(ZvModuleResourcesDeathTest, AFileRefusedFromAnExitHandlerFindsTheListWhole)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    zvtest::TempFolder folder;
    static std::string late;
    late = (folder.path() / "late.png").string();
    const std::string base = folder.path().string();
    EXPECT_EXIT(
        {
            // Made before the list and the folder are first used, so it runs after statics made since are gone.
            std::atexit([] { noteDamagedResource(late, "damaged"); });
            setResourceFolderForTesting(base.c_str());
            noteDamagedResource(base + "/early.png", "damaged");
            std::exit(resourcesDamaged() ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    setResourceFolderForTesting(nullptr);
}
