// The host tests' main: a throw-away home and XDG folders (the plug-ins write their log there), and the
// toolkit's message manager on this thread, which runs every test, as the VST3 hosting expects.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/zv-vst3-host-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (root == nullptr)
        return 2;
    for (const auto& [name, sub] : {std::pair{"HOME", "home"}, std::pair{"XDG_STATE_HOME", "home/.local/state"},
                                    std::pair{"XDG_CONFIG_HOME", "home/.config"},
                                    std::pair{"XDG_DATA_HOME", "home/.local/share"},
                                    std::pair{"XDG_CACHE_HOME", "home/.cache"}, std::pair{"XDG_DATA_DIRS", "data-dirs"},
                                    std::pair{"XDG_CONFIG_DIRS", "config-dirs"}})
    {
        const auto path = std::filesystem::path(root) / sub;
        std::filesystem::create_directories(path);
        setenv(name, path.c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI toolkit;
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
