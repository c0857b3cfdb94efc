// The scan on a thread of its own against the commands of the message thread: a Save As over a file whose id
// the scan is writing, and a command while a finished scan's list waits to be taken.

#include "presets/ZvGenericPresetFilter.h"
#include "presets/ZvGenericPresetManager.h"
#include "presets/library/ZvPresetScanSeam.h"
#include "tests/presets/PresetLibraryFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace presettest;

namespace
{
constexpr auto kRaceLimit = std::chrono::seconds(120);

// One flag each side waits on.
struct Signal
{
    std::mutex mutex;
    std::condition_variable changed;
    bool set = false;
    void raise()
    {
        std::lock_guard<std::mutex> lock(mutex);
        set = true;
        changed.notify_all();
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kRaceLimit, [this] { return set; });
    }
};

// Counts the files read on the thread that made it (the message thread).
struct ReadCountingFilter final : ZvGenericPresetManager::Filter
{
    std::thread::id main = std::this_thread::get_id();
    std::atomic<int> readOnMain{ 0 };
    bool accept(const std::string&) override
    {
        if (std::this_thread::get_id() == main)
            ++readOnMain;
        return true;
    }
    int acceptRecord(const ZvGenericPreset&) override { return 1; }
};
} // namespace

TEST(ScanRaces, ASaveAsOverAFileWhoseIdTheScanWritesKeepsTheSavedValues)
{
    zvtest::TempFolder temp;
    const fs::path factory = temp.path() / "factory", user = temp.path() / "user";
    fs::create_directories(factory);
    LibraryFiles{ 10, 0, 0 }.write(user);
    ZvGenericPresetFilter filter{ fourCC("ZVL "), fourCC("GRLT"), fourCC("****") };
    filter.setAcceptAnyManufacturer(true);
    filter.setAcceptAnyProduct(true);
    filter.setAcceptAnyType(true);
    ZvGenericPresetManager manager(PortableDirectoryIterator::create, &filter);
    manager.setRootPaths(factory, user);
    manager.rescan(); // the list an earlier editor left
    int category = -1;
    for (int i = 0; i < manager.getNumCategories(2); ++i)
        if (manager.getCategoryName(ZvGenericPresetManager::kUserRootCategory + i) == "\t\tCategory 0")
            category = ZvGenericPresetManager::kUserRootCategory + i;
    ASSERT_GE(category, 0);
    // An id-less preset copied in since (an older version's file).
    const fs::path target = user / "Category 0" / "Old.zvpreset";
    writeBytes(target, version0(0.25));

    // The scan is held where it has read the file and is about to write its id, until the save has written.
    Signal atIdWrite, saved;
    ZvGenericPresetManagerTestAccess::setScanSeam(manager, [&](ZvPresetScanPoint point, const std::string& path) {
        if (point == ZvPresetScanPoint::beforeIdWrite && path == target.string())
        {
            atIdWrite.raise();
            saved.wait();
        }
    });
    const auto mainThread = std::this_thread::get_id();
    manager.setRecordWriter([&](const ZvGenericPreset& r, const fs::path& p) {
        const bool ok = r.writeToFile(p, ZvGenericPreset::Links::replace);
        if (p == target && std::this_thread::get_id() == mainThread)
            saved.raise();
        return ok;
    });
    manager.startRescan(); // the editor's reopen
    ASSERT_TRUE(atIdWrite.wait());
    // The user saves the current settings as "Old" into Category 0 meanwhile.
    ASSERT_TRUE(manager.savePresetAs(category, "Old", makeRecord(0.9)));
    ASSERT_TRUE(manager.waitForScan(kRaceLimit));
    ZvGenericPreset stored;
    ASSERT_TRUE(stored.readFromFile(target));
    EXPECT_DOUBLE_EQ(stored.getValue(fourCC("gain")), 0.9) << "the save reported as done was overwritten";
    const int at = manager.findPresetIndexByPath(target.string());
    ASSERT_NE(at, -1);
    EXPECT_DOUBLE_EQ(manager.getPresetAt(at)->getValue(fourCC("gain")), 0.9);
    EXPECT_EQ(manager.getPresetAt(at)->getUID(), stored.getUID());
}

TEST(ScanRaces, ACommandWhileTheFirstScansListWaitsTakesThatListAndReadsNoFileAgain)
{
    zvtest::TempFolder temp;
    const fs::path factory = temp.path() / "factory", user = temp.path() / "user";
    fs::create_directories(factory);
    LibraryFiles{ 200, 0, 0 }.write(user);
    ReadCountingFilter filter;
    ZvGenericPresetManager manager(PortableDirectoryIterator::create, &filter);
    manager.setRootPaths(factory, user);
    Signal ended;
    ZvGenericPresetManagerTestAccess::setScanSeam(manager, [&](ZvPresetScanPoint point, const std::string&) {
        if (point == ZvPresetScanPoint::ended)
            ended.raise();
    });
    manager.startRescan(); // first open
    ASSERT_TRUE(ended.wait());
    // The scan has ended; the header's poll has not taken its list yet. The user creates a category.
    ASSERT_TRUE(manager.createCategory("New"));
    EXPECT_EQ(filter.readOnMain.load(), 0) << "every file read again on the message thread";
    EXPECT_TRUE(manager.hasScanned());
    EXPECT_EQ(manager.getNumPresets(), 200);
    EXPECT_EQ(manager.getNumCategories(2), 12);
}
