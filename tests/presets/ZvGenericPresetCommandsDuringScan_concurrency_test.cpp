// Preset commands while a background scan runs: before the first list is in, and a rescan asked for during the
// scan's last pass.

#include "presets/ZvGenericPresetManager.h"
#include "presets/library/ZvPresetScanSeam.h"
#include "tests/presets/PresetLibraryFiles.h"
#include "tests/presets/WatchedIterators.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace presettest;

namespace
{
constexpr auto kHeldLimit = std::chrono::seconds(120);

class CommandsDuringScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LibraryFiles{ 40, 0, 0 }.write(user);
        manager.setRootPaths(temp.path() / "factory", user);
    }
    zvtest::TempFolder temp;
    fs::path user = temp.path() / "user";
    ZvGenericPresetManager manager;
};
} // namespace

// The current preset is known by id (a project restored) before the first list is in: each command works on the
// file on disk and the list shows the change once the scan is taken.
TEST_F(CommandsDuringScan, ACommandBeforeTheFirstListWorksOnTheFileOnDisk)
{
    const fs::path folder = user / "Category 3";
    const fs::path file = folder / "Preset 13.zvpreset";
    ZvGenericPreset stored;
    ASSERT_TRUE(stored.readFromFile(file));
    const SettingLocator locator = SettingLocator::fromUID(stored.getUID());
    struct Case
    {
        const char* command;
        std::function<bool(ZvGenericPresetManager&, const SettingLocator&)> run;
        fs::path expectedFile; // empty: the file went to the trash
    };
    ZvGenericPreset changed = makeRecord(0.625);
    const Case cases[] = {
        { "save", [&](ZvGenericPresetManager& m, const SettingLocator& l) { return m.savePreset(l, changed); }, file },
        { "rename", [](ZvGenericPresetManager& m, const SettingLocator& l) { return m.renamePreset(l, "Renamed"); },
          folder / "Renamed.zvpreset" },
        { "delete", [](ZvGenericPresetManager& m, const SettingLocator& l) { return m.deletePreset(l); }, {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        // A fresh manager and library for each command, the first scan held halfway.
        fs::remove_all(user);
        LibraryFiles{ 40, 0, 0 }.write(user);
        ASSERT_TRUE(stored.writeToFile(file));
        WatchedIterators held;
        held.holdAt = "/Category 7";
        ZvGenericPresetManager m(held.factory());
        // Released before the manager ends its scan, also when an assertion leaves early.
        struct Release
        {
            WatchedIterators& h;
            ~Release() { h.release(); }
        } releaseHeld{ held };
        m.setRootPaths(temp.path() / "factory", user);
        m.startRescan();
        ASSERT_TRUE(held.waitUntilHeld());
        ASSERT_FALSE(m.hasScanned());

        EXPECT_TRUE(c.run(m, locator)) << "failure " << int(m.getLastFailure());
        EXPECT_EQ(m.getLastFailure(), ZvGenericPresetManager::Failure::none);
        if (c.expectedFile.empty())
            EXPECT_FALSE(fs::exists(file));
        else
        {
            ZvGenericPreset now;
            EXPECT_TRUE(now.readFromFile(c.expectedFile));
            EXPECT_EQ(now.getUID(), stored.getUID()) << "the preset keeps its id";
        }
        held.release();
        ASSERT_TRUE(m.waitForScan(kHeldLimit));
        const ZvPresetItem* item = m.findItem(locator);
        EXPECT_EQ(item == nullptr, c.expectedFile.empty());
        if (item != nullptr)
        {
            EXPECT_EQ(item->getPath(), c.expectedFile.string());
        }
        EXPECT_EQ(m.getNumPresets(), 40 - (c.expectedFile.empty() ? 1 : 0));
    }
}

// A rescan asked for while the scan runs its last pass (the library changed under each pass before) still runs.
TEST_F(CommandsDuringScan, ARescanAskedForDuringTheLastPassRuns)
{
    writeBytes(user / "Old 0.zvpreset", version0(0.5));
    std::mutex mutex;
    std::condition_variable changed;
    int idWrites = 0;
    bool released = false;
    // Each pass writes the id of an id-less file and finds one more, so the scan runs pass after pass; the
    // fourth pass is held once everything is listed.
    ZvGenericPresetManagerTestAccess::setScanSeam(manager, [&](ZvPresetScanPoint point, const std::string&) {
        if (point != ZvPresetScanPoint::beforeIdWrite)
            return;
        std::unique_lock<std::mutex> lock(mutex);
        if (++idWrites < 4)
            writeBytes(user / ("Old " + std::to_string(idWrites) + ".zvpreset"), version0(0.5 + 0.01 * idWrites));
        else if (idWrites == 4)
        {
            changed.notify_all();
            changed.wait_for(lock, kHeldLimit, [&] { return released; });
        }
    });
    const auto release = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    };
    // The scan ends before what its seam uses goes, also when an assertion leaves early.
    struct EndScan
    {
        ZvGenericPresetManager& m;
        std::function<void()> release;
        ~EndScan()
        {
            release();
            m.stopScan();
        }
    } endScan{ manager, release };
    manager.startRescan();
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kHeldLimit, [&] { return idWrites >= 4; }));
    }
    const ZvGenericPreset late = makeRecord(0.875);
    writeRecord(user / "Category 0" / "Late.zvpreset", late);
    manager.startRescan();
    release();
    ASSERT_TRUE(manager.waitForScan(kHeldLimit));
    EXPECT_NE(manager.findItem(SettingLocator::fromUID(late.getUID())), nullptr) << "the request was dropped";
    EXPECT_EQ(manager.getNumPresets(), 40 + 4 + 1);
}
