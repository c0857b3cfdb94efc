// The test host's main: the toolkit's message manager lives on this thread, which runs every test, so that
// the VST3 hosting's message-thread calls are made where it expects them. Nothing here opens a display.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI toolkit;
    return RUN_ALL_TESTS();
}
