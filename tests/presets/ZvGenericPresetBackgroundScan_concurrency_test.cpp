// The preset scan on a thread of its own: what it lists once it has ended, what it reads and writes, a change
// made while it runs, and a manager that goes while it runs.

#include "presets/ZvGenericPresetFilter.h"
#include "presets/ZvGenericPresetManager.h"
#include "tests/presets/PresetLibraryFiles.h"
#include "tests/presets/WatchedIterators.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace presettest;

namespace
{
constexpr auto kLimit = std::chrono::seconds(120);

class BackgroundScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library.write(user);
        fs::create_directories(factory);
        filter.setAcceptAnyManufacturer(true);
        filter.setAcceptAnyProduct(true);
        filter.setAcceptAnyType(true);
        manager = std::make_unique<ZvGenericPresetManager>(iterators.factory(), &filter);
        manager->setRootPaths(factory, user);
    }
    std::set<uint64_t> listedIds()
    {
        std::set<uint64_t> ids;
        for (int i = 0; i < manager->getNumPresets(); ++i)
            ids.insert(manager->getPresetItem(i)->getUID());
        return ids;
    }

    zvtest::TempFolder temp;
    fs::path factory = temp.path() / "factory";
    fs::path user = temp.path() / "user";
    LibraryFiles library{ 300, 40, 5 };
    ZvGenericPresetFilter filter{ fourCC("ZVL "), fourCC("GRLT"), fourCC("****") };
    WatchedIterators iterators;
    std::unique_ptr<ZvGenericPresetManager> manager;
};
} // namespace

TEST_F(BackgroundScan, ListsTheWholeLibraryOffTheCallingThreadAndWritesOnlyIdsIntoFilesThatHaveNone)
{
    const auto before = filesBelow(user);
    manager->startRescan();
    // Nothing changes on the caller's side until it takes the list.
    EXPECT_EQ(manager->getNumPresets(), 0);
    EXPECT_FALSE(manager->hasScanned());
    ASSERT_TRUE(manager->waitForScan(kLimit));
    ASSERT_TRUE(manager->hasScanned());
    EXPECT_FALSE(manager->isScanning());

    ASSERT_EQ(manager->getNumPresets(), library.total());
    const auto ids = listedIds();
    EXPECT_EQ(ids.size(), std::size_t(library.total())) << "every preset, the copies too, has an id of its own";
    EXPECT_EQ(ids.count(0), 0u);
    for (const auto& [path, state] : filesBelow(user))
    {
        const bool idless = path.find("/Old/") != std::string::npos;
        ASSERT_TRUE(before.count(path)) << path << " was made by the scan";
        if (!idless)
            EXPECT_EQ(state, before.at(path)) << path << " was written";
        else
        {
            ZvGenericPreset stored;
            ASSERT_TRUE(stored.readFromFile(path));
            EXPECT_TRUE(ids.count(stored.getUID())) << path << " holds another id than the list";
        }
    }
    EXPECT_EQ(filesBelow(user).size(), before.size()) << "a temporary file stayed";
    std::lock_guard<std::mutex> lock(iterators.mutex);
    EXPECT_FALSE(iterators.threads.empty());
    EXPECT_EQ(iterators.threads.count(std::this_thread::get_id()), 0u);
}

TEST_F(BackgroundScan, AFolderChangedWhileItIsScannedIsListedAgain)
{
    // A time of the past, so that the change shows whatever the file system's clock steps are.
    const timespec past[2] = { { 946684800, 0 }, { 946684800, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, (user / "Category 0").c_str(), past, 0), 0);
    iterators.holdAt = "/Category 5";
    manager->startRescan();
    ASSERT_TRUE(iterators.waitUntilHeld());
    // Category 0 is listed by now; a preset saved into it and a second request while the scan runs.
    const ZvGenericPreset added = makeRecord(0.9);
    writeRecord(user / "Category 0" / "Added.zvpreset", added);
    manager->startRescan();
    iterators.release();
    ASSERT_TRUE(manager->waitForScan(kLimit));
    EXPECT_EQ(manager->getNumPresets(), library.total() + 1);
    EXPECT_NE(manager->findPresetIndexByPath((user / "Category 0" / "Added.zvpreset").string()), -1);
    EXPECT_NE(manager->findItem(SettingLocator::fromUID(added.getUID())), nullptr);
}

TEST_F(BackgroundScan, TheListHeldStaysReadableWhileARescanReadsWhatChanged)
{
    manager->rescan();
    ASSERT_EQ(manager->getNumPresets(), library.total());
    writeRecord(user / "Category 3" / "Preset 3.zvpreset", makeRecord(0.5));
    manager->startRescan();
    // The caller keeps reading the records it holds (which the new scan takes over) while the scan runs.
    double sum = 0.0;
    do
        for (int i = 0; i < manager->getNumPresets(); ++i)
            sum += manager->getPresetAt(i)->getValue(fourCC("gain")) + double(manager->getPresetItem(i)->getUID() & 1);
    while (manager->isScanning());
    EXPECT_GT(sum, 0.0);
    ASSERT_TRUE(manager->waitForScan(kLimit));
    const int at = manager->findPresetIndexByPath((user / "Category 3" / "Preset 3.zvpreset").string());
    ASSERT_NE(at, -1);
    EXPECT_EQ(manager->getPresetAt(at)->getValue(fourCC("gain")), 0.5);
    EXPECT_EQ(manager->getNumPresets(), library.total());

    // Nothing changed: a further scan hands over no new list.
    manager->startRescan();
    ASSERT_TRUE(manager->waitForScan(kLimit));
    EXPECT_FALSE(manager->takeFinishedScan());
}

TEST_F(BackgroundScan, AManagerThatGoesWhileItScansEndsTheScanFirst)
{
    iterators.holdAt = "/Category 2";
    manager->startRescan();
    ASSERT_TRUE(iterators.waitUntilHeld());
    iterators.release();
    manager.reset();
    iterators.managerGone = true;
    EXPECT_FALSE(iterators.calledAfterManagerWent);
}
