#include "presets/ZvGenericPresetManager.h"
#include "tests/presets/PresetTestBytes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
using presettest::makeRecord;

// Accepts one product; counts the files it had to open.
class CountingFilter : public ZvGenericPresetManager::Filter
{
public:
    uint32_t product = fourCC("GRLT");
    int opened = 0;
    bool accept(const std::string& path) override
    {
        ++opened;
        ZvGenericPreset header;
        return header.readFromFile(path) && header.getProductCode() == product;
    }
    int acceptRecord(const ZvGenericPreset& record) override { return record.getProductCode() == product ? 1 : 0; }
};

class ScanCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(user);
        for (const char* name : {"A", "B", "C"})
            ASSERT_TRUE(makeRecord(0.5, fourCC("GRLT")).writeToFile(user / (std::string(name) + ".zvpreset")));
        manager.setRootPaths(folder.path() / "factory", user);
        manager.setFilter(&filter);
        manager.rescan();
    }
    double gainOf(const std::string& name)
    {
        const int at = manager.findPresetIndexByPath((user / (name + ".zvpreset")).string());
        return at < 0 ? -1.0 : manager.getPresetAt(at)->getValue(fourCC("gain"));
    }

    zvtest::TempFolder folder;
    fs::path user = folder.path() / "user";
    CountingFilter filter;
    ZvGenericPresetManager manager;
};
} // namespace

TEST_F(ScanCache, UnchangedFilesAreNotOpenedAgain)
{
    ASSERT_EQ(filter.opened, 3);
    manager.rescan();
    manager.rescan();
    EXPECT_EQ(filter.opened, 3);
    EXPECT_EQ(manager.getNumPresets(), 3);
    EXPECT_EQ(gainOf("B"), 0.5);
}

TEST_F(ScanCache, FilesRewrittenInPlaceAreReadAgain)
{
    // Same path, same size, even the old modification time put back: the change time still differs.
    const fs::path b = user / "B.zvpreset";
    struct stat before {};
    ASSERT_EQ(::stat(b.c_str(), &before), 0);
    ASSERT_TRUE(makeRecord(0.75, fourCC("GRLT")).writeToFile(b));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
    manager.rescan();
    EXPECT_EQ(gainOf("B"), 0.75);
    EXPECT_EQ(gainOf("A"), 0.5);

    // A file replaced by one of another product leaves the list.
    ASSERT_TRUE(makeRecord(0.5, fourCC("OTHR")).writeToFile(user / "C.zvpreset"));
    manager.rescan();
    EXPECT_EQ(gainOf("C"), -1.0);
    EXPECT_EQ(manager.getNumPresets(), 2);
}

TEST_F(ScanCache, AFilterChangedInPlaceIsAskedAgain)
{
    filter.product = fourCC("OTHR");
    manager.rescan();
    EXPECT_EQ(manager.getNumPresets(), 0);
    filter.product = fourCC("GRLT");
    manager.rescan();
    EXPECT_EQ(manager.getNumPresets(), 3);
    EXPECT_EQ(gainOf("A"), 0.5);
}
