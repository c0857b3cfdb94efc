// The header over a user's library: an open lists what is known at once and reads the library off the message
// thread, writes no file, and previous and next pressed before the first list come through once it is in.

#include "tests/editor/header/HeaderTestSupport.h"
#include "tests/presets/PresetLibraryFiles.h"

#include "presets/ZvGenericPresetManager.h"
#include "presets/library/ZvPresetScanSeam.h"

#include <condition_variable>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using headertest::Instance;
using headertest::pumpUntil;

namespace
{
class HeaderLibrary : public ::testing::Test
{
protected:
    HeaderLibrary() : dataHome("XDG_DATA_HOME", (temp.path() / "data").c_str()),
                      dataDirs("XDG_DATA_DIRS", (temp.path() / "factory").c_str())
    {
        library.write(user);
        // An empty Factory folder of its own: the machine's installed presets stay out.
        fs::create_directories(temp.path() / "factory/Corvane/ZvPresets/Grolt");
    }

    juce::ScopedJuceInitialiser_GUI gui;
    zvtest::TempFolder temp;
    zvtest::ScopedEnv dataHome, dataDirs;
    fs::path user = temp.path() / "data/Corvane/ZvPresets/Grolt";
    presettest::LibraryFiles library{ 200, 100, 0 };
};

TEST_F(HeaderLibrary, AnOpenWritesNothingAndPreviousAndNextComeThroughOnceTheListIsIn)
{
    // What a writer killed while it wrote left behind.
    const pid_t child = presettest::endedProcessId();
    ASSERT_GT(child, 0);
    const fs::path left = user / "Backup" / (".zvsave-" + std::to_string(child));
    presettest::writeBytes(left, { 1, 2, 3 });
    const timespec hourAgo[2] = { { ::time(nullptr) - 3600, 0 }, { ::time(nullptr) - 3600, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, left.c_str(), hourAgo, 0), 0);
    auto before = presettest::filesBelow(user);
    before.erase(left.string());

    auto first = std::make_unique<Instance>(false);
    ZvGenericPresetManager& presets = *first->header.getPresetManager();
    // The library is read off the message thread: nothing listed yet, and a press of "next" waits for it.
    EXPECT_FALSE(presets.hasScanned());
    first->header.stepPreset(1);
    first->header.stepPreset(1);
    ASSERT_TRUE(pumpUntil([&] { return presets.hasScanned() && !presets.isScanning(); }, 120000));
    ASSERT_EQ(presets.getNumPresets(), library.total());
    EXPECT_EQ(presets.getPresetListIndex(first->header.getCurrentLocator()), 2);
    ZvPresetItem* current = presets.findItem(first->header.getCurrentLocator());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(first->header.getPresetReadout().getName(), juce::String(current->getName()));
    std::set<uint64_t> ids;
    for (int i = 0; i < presets.getNumPresets(); ++i)
        ids.insert(presets.getPresetItem(i)->getUID());
    EXPECT_EQ(ids.size(), std::size_t(library.total())) << "the copies have ids of their own";
    EXPECT_EQ(presettest::filesBelow(user), before) << "the open wrote a file or left one";
    const uint64_t currentId = current->getUID();
    first.reset();

    // A reopen lists at once what the last one knew, the current preset by name.
    Instance second(false);
    ASSERT_EQ(second.header.getPresetManager(), &presets);
    EXPECT_TRUE(presets.hasScanned());
    EXPECT_EQ(presets.getNumPresets(), library.total());
    second.header.applyPreset(SettingLocator::fromUID(currentId));
    second.header.stepPreset(-1);
    EXPECT_EQ(presets.getPresetListIndex(second.header.getCurrentLocator()), 1);
    ASSERT_TRUE(pumpUntil([&] { return !presets.isScanning(); }, 120000));
    EXPECT_EQ(presettest::filesBelow(user), before);
}

TEST_F(HeaderLibrary, APresetSavedWhileTheFirstListIsReadIsInItOnceItEnds)
{
    Instance i(false);
    ZvGenericPresetManager& presets = *i.header.getPresetManager();
    ASSERT_FALSE(presets.hasScanned());
    i.set("afre", 123);
    i.header.saveParametersAs("Saved Meanwhile", 0x20000);
    EXPECT_TRUE(fs::exists(user / "Saved Meanwhile.zvpreset"));
    // The scan ends, then the header's poll takes its list.
    EXPECT_TRUE(pumpUntil([&] {
        return presets.hasScanned() && !presets.isScanning() && presets.getNumPresets() == library.total() + 1;
    }, 120000));
    EXPECT_EQ(presets.getNumPresets(), library.total() + 1);
    EXPECT_EQ(i.header.getPresetReadout().getName(), "Saved Meanwhile");
    EXPECT_FALSE(i.header.getPresetReadout().IsModified());
}

TEST_F(HeaderLibrary, AScanThatEndsRightAfterAPollFoundItRunningIsTakenAllTheSame)
{
    auto first = std::make_unique<Instance>();
    ZvGenericPresetManager& presets = *first->header.getPresetManager();
    first.reset();
    // Copied in since: the next open's scan writes its id, and is held there until a poll has read its state;
    // the poll is held until the scan has ended.
    const fs::path old = user / "Old.zvpreset";
    presettest::writeBytes(old, presettest::version0(0.3));
    std::mutex mutex;
    std::condition_variable changed;
    bool atIdWrite = false, polled = false, ended = false;
    const auto waitFor = [&](const bool& flag) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(120), [&] { return flag; });
    };
    const auto raise = [&](bool& flag) {
        std::lock_guard<std::mutex> lock(mutex);
        flag = true;
        changed.notify_all();
    };
    using Point = ZvPresetScanPoint;
    ZvGenericPresetManagerTestAccess::setScanSeam(presets, [&](Point point, const std::string& path) {
        if (point == Point::beforeIdWrite && path == old.string())
        {
            raise(atIdWrite);
            waitFor(polled);
        }
        else if (point == Point::ended)
            raise(ended);
        else if (point == Point::stateRead)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!atIdWrite || polled)
                    return;
            }
            raise(polled);
            waitFor(ended);
        }
    });
    struct ClearSeam
    {
        ZvGenericPresetManager& m;
        ~ClearSeam() { ZvGenericPresetManagerTestAccess::setScanSeam(m, nullptr); }
    } clearSeam{ presets };

    Instance second(false);
    EXPECT_TRUE(pumpUntil([&] { return presets.findPresetIndexByPath(old.string()) != -1; }, 120000))
        << "the list of the scan was left untaken";
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(polled);
}
} // namespace
