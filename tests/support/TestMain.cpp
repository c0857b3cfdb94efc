#include "tests/support/OwnFactoryFolders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    // No test may touch the user's home: the whole binary runs with a throw-away home and XDG folders.
    zvtest::TempFolder home;
    const auto set = [&](const char* name, const char* sub) {
        const auto path = home.path() / sub;
        std::filesystem::create_directories(path);
        setenv(name, path.c_str(), 1);
    };
    set("HOME", "home");
    set("XDG_STATE_HOME", "home/.local/state");
    set("XDG_CONFIG_HOME", "home/.config");
    set("XDG_DATA_HOME", "home/.local/share");
    set("XDG_CACHE_HOME", "home/.cache");
    // Nothing installed on the machine (the factory library in /usr/share) joins a test's library either: the
    // test's own data folder holds empty libraries.
    set("XDG_DATA_DIRS", "data-dirs");
    zvtest::makeOwnFactoryFolders(home.path() / "data-dirs");
    set("XDG_CONFIG_DIRS", "config-dirs");

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
