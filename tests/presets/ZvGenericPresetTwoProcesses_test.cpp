// Two processes on one library: the scan of one writes ids into id-less files while the other saves over them.

#include "presets/ZvGenericPresetManager.h"
#include "tests/presets/PresetLibraryFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace presettest;

namespace
{
int fromEnvironment(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

fs::path idlessFile(const fs::path& user, int i)
{
    return user / "Old" / ("Old " + std::to_string(i) + ".zvpreset");
}

// The other process: saves every file once, in its own order, each at a moment of its own, as a command does
// (under the library's write lock, the record writer's temporary file and rename). Never returns.
[[noreturn]] void saveEachOnce(const fs::path& user, int files, int readyFd, unsigned seed)
{
    char go = 0;
    if (::read(readyFd, &go, 1) != 1)
        ::_exit(3);
    std::vector<int> order(static_cast<std::size_t>(files));
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(seed);
    std::shuffle(order.begin(), order.end(), random);
    for (const int i : order)
    {
        volatile unsigned spin = random() % 200000;
        while (spin > 0)
            spin = spin - 1;
        const ZvGenericPreset saved = makeRecord(1000.0 + i);
        const ZvLibraryWriteLock writes(user);
        if (!writes.held() || !saved.writeToFile(idlessFile(user, i), ZvGenericPreset::Links::replace))
            ::_exit(2);
    }
    ::_exit(0);
}
} // namespace

// ZV_TWO_PROCESS_FILES and ZV_TWO_PROCESS_TRIALS set a larger run by hand.
TEST(TwoProcesses, NoSaveOfTheOtherProcessIsUndoneByTheScansIdWrites)
{
    const int files = fromEnvironment("ZV_TWO_PROCESS_FILES", 10);
    const int trials = fromEnvironment("ZV_TWO_PROCESS_TRIALS", 40);
    int lostSaves = 0, trialsWithLoss = 0;
    for (int trial = 0; trial < trials; ++trial)
    {
        zvtest::TempFolder temp;
        const fs::path user = temp.path() / "user";
        for (int i = 0; i < files; ++i)
            writeBytes(idlessFile(user, i), version0(0.25 + 0.001 * i));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0)
            saveEachOnce(user, files, ready[0], unsigned(trial));
        ::close(ready[0]);

        ZvGenericPresetManager scanning;
        scanning.setRootPaths(temp.path() / "factory", user);
        ASSERT_EQ(::write(ready[1], "g", 1), 1);
        ::close(ready[1]);
        scanning.rescan();
        int status = -1;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saver failed: " << status;

        int lost = 0;
        for (int i = 0; i < files; ++i)
        {
            ZvGenericPreset stored;
            if (!stored.readFromFile(idlessFile(user, i)) || valuesOf(stored)[fourCC("gain")] != 1000.0 + i)
                ++lost;
        }
        lostSaves += lost;
        trialsWithLoss += lost != 0 ? 1 : 0;
    }
    EXPECT_EQ(lostSaves, 0) << trialsWithLoss << " of " << trials << " trials lost saves (" << files
                            << " files each)";
}
