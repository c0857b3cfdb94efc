/*
 * Checks that repeated scans reuse what they know about unchanged preset files and notice the ones
 * that changed. A filter counts each file it is asked to open, so a rescan that leaves the count
 * alone did not send files through it again. The fixture scans three presets once, and its tests
 * then alter files or the filter and rescan. The last test does the same for files whose missing
 * id cannot be stored, and also watches the log.
 */
#include "core/log/ZvDebugLog.h"
#include "presets/ZvGenericPresetManager.h"
#include "tests/presets/PresetTestBytes.h"
#include "tests/presets/PresetTestFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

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
    // Gets only a path, so it has to read the file. The count goes up first and so includes files
    // that fail to read.
    bool accept(const std::string& path) override
    {
        ++opened;
        ZvGenericPreset header;
        return header.readFromFile(path) && header.getProductCode() == product;
    }
    // Judges a record already in memory and leaves the count alone; 1 accepts, 0 refuses.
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
    // Gives -1.0 for a preset not in the list, a gain that no test here stores.
    double gainOf(const std::string& name)
    {
        const int at = manager.findPresetIndexByPath((user / (name + ".zvpreset")).string());
        return at < 0 ? -1.0 : manager.getPresetAt(at)->getValue(fourCC("gain"));
    }

    zvtest::TempFolder folder;
    fs::path user = folder.path() / "user";
    // Declared before the manager so that it is destroyed after it, since the manager is given its
    // address.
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
    // This call can set only the access and modification times. The system stamps the change time
    // itself, so that still shows the rewrite.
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
    // The manager keeps the same filter pointer and is not told of the change, so an earlier
    // answer must not be reused. Refused presets also have to come back later.
    filter.product = fourCC("OTHR");
    manager.rescan();
    EXPECT_EQ(manager.getNumPresets(), 0);
    filter.product = fourCC("GRLT");
    manager.rescan();
    EXPECT_EQ(manager.getNumPresets(), 3);
    EXPECT_EQ(gainOf("A"), 0.5);
}

namespace
{
// Lines the log writes while the object lives that name a preset file.
class PresetLogLines
{
public:
    PresetLogLines() : file(std::tmpfile()) { setLogSecondOutput(file, 0); }
    ~PresetLogLines()
    {
        // Detached before closing, or a later log line would go to a closed stream.
        setLogSecondOutput(nullptr, 0);
        std::fclose(file);
    }
    int count()
    {
        // Switching one stream from writing to reading needs a flush or a reposition in between;
        // the rewind then starts the count at the first line.
        std::fflush(file);
        std::rewind(file);
        int lines = 0;
        char line[1024];
        while (std::fgets(line, sizeof line, file) != nullptr)
            lines += std::strstr(line, ".zvpreset") != nullptr ? 1 : 0;
        return lines;
    }

private:
    std::FILE* file;
};
} // namespace

TEST(ScanCacheWithoutIds, AReadOnlyOrForeignLibraryIsReadOnceAndLogsNothingPerFile)
{
    for (const bool readOnly : { true, false })
    {
        SCOPED_TRACE(readOnly ? "read-only folder" : "version 3 files");
        zvtest::TempFolder folder;
        const fs::path factory = folder.path() / "factory";
        std::vector<uint8_t> bytes = presettest::version0(0.5);
        if (!readOnly)
        {
            bytes[4] = 3;
            for (int b : std::initializer_list<int>{ 0xC0, 'p', 'g', 's', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 })
                bytes.push_back(uint8_t(b));
        }
        for (int i = 0; i < 20; ++i)
            presettest::writeBytes(factory / ("P" + std::to_string(i) + ".zvpreset"), bytes);
        zvtest::runBoundByFilePermissions([&] {
            // Files can still be listed and read, but none can be created or replaced in the
            // folder, so no id can be stored. Root would ignore these bits, hence the wrapper
            // around this block.
            if (readOnly)
                fs::permissions(factory, fs::perms::owner_read | fs::perms::owner_exec);
            CountingFilter filter;
            ZvGenericPresetManager manager;
            manager.setRootPaths(factory, folder.path() / "user");
            manager.setFilter(&filter);
            PresetLogLines log;
            manager.rescan();
            EXPECT_EQ(filter.opened, 20);
            std::set<uint64_t> ids;
            for (int i = 0; i < manager.getNumPresets(); ++i)
                ids.insert(manager.getPresetItem(i)->getUID());
            manager.rescan();
            manager.rescan();
            EXPECT_EQ(filter.opened, 20);
            std::set<uint64_t> again;
            for (int i = 0; i < manager.getNumPresets(); ++i)
                again.insert(manager.getPresetItem(i)->getUID());
            // All twenty files hold the same bytes, so twenty different ids mean that the id does
            // not depend on the bytes alone.
            EXPECT_EQ(ids.size(), 20u);
            EXPECT_EQ(again, ids);
            EXPECT_EQ(log.count(), 0);
            EXPECT_EQ(presettest::fileBytes(factory / "P7.zvpreset"), bytes);
            // Write permission is given back so that the folder's entries can be removed.
            fs::permissions(factory, fs::perms::owner_all);
        });
    }
}
