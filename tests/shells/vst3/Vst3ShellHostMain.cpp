// The host tests' main: a throw-away home and XDG folders (the plug-ins write their log there), and the
// toolkit's message manager on this thread, which runs every test, as the VST3 hosting expects.
#include "tests/shells/vst3/ThrowAwayHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <filesystem>

int main(int argc, char** argv)
{
    const std::filesystem::path root = vst3host::makeThrowAwayHome("/tmp/zv-vst3-host-XXXXXX");
    if (root.empty())
        return 2;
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
