// MIDI streaming on the driver's thread while the message thread restores assignments, deletes the plug-in and
// closes the inputs; hosts making instances on two threads at once.
#include "core/framework/ZvPluginParameterTarget.h"
#include "presets/midi/ZvMidiControl.h"
#include "presets/midi/ZvMidiInputManager.h"
#include "tests/core/product/GroltPlugInRig.h"
#include "tests/presets/midi/ScriptedMidiBackend.h"
#include "tests/support/MessageThreadFixture.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace
{
nlohmann::json mapFor(int controller)
{
    return {{"gain",
             {{"source_type", "MIDI"},
              {"transformer", {{"min", -24.0}, {"max", 24.0}, {"scaler", 1.0}, {"step", 0.0}, {"mode", 0}}},
              {"fields", {{"Port", ""}, {"Channel", -1}, {"Type", 2}, {"Index", controller}, {"Mode", 0}}}}}};
}
}

// What a shell's entry does on each host thread: switch MIDI control on, then make a plug-in.
TEST(MidiControlConcurrency, TwoThreadsMakingInstancesSwitchItOnOnce)
{
    std::atomic<int> ready{0};
    const auto makeInstances = [&] {
        ready.fetch_add(1);
        while (ready.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < 200; ++i)
        {
            registerMidiControl();
            grolttest::PlugInRig rig(2);
            ASSERT_NE(rig.plugIn, nullptr);
        }
    };
    std::thread first(makeInstances), second(makeInstances);
    first.join();
    second.join();
    EXPECT_TRUE(eventSourceMaker());
    EXPECT_NE(parameterTargetRegistryHooks().registerTarget, nullptr);
    EXPECT_NE(parameterTargetRegistryHooks().targetGoingAway, nullptr);
}

TEST(MidiControlConcurrency, RestoresDeletionAndCloseWhileMessagesFly)
{
    registerMidiControl();
    zvtest::MessageThread messageThread;
    ScriptedMidi midi;
    for (int round = 0; round < 20; ++round)
    {
        auto rig = std::make_unique<grolttest::PlugInRig>(2);
        messageThread.call([&] {
            rig->plugIn->getParameterValues()->setJsonProperty("parameterMap", mapFor(7));
            rig->plugIn->updateParameterControllerMapFromProperty();
        });
        for (int i = 0; i < 50; ++i)
            midi.send(i % 2 ? "Keys" : "Pads", {0xB0, 7, static_cast<std::uint8_t>(i % 128)});
        messageThread.call([&] {
            rig->plugIn->getParameterValues()->setJsonProperty("parameterMap", mapFor(8));
            rig->plugIn->updateParameterControllerMapFromProperty();
        });
        for (int i = 0; i < 50; ++i)
            midi.send("Keys", {0xB0, 8, 127});
        if (round % 2 == 0)
            messageThread.call([&] { rig.reset(); });
        else
            messageThread.call([] { ZvMidiInputManager::releaseInstance(); });
        midi.waitDelivered();
        messageThread.drain();
        if (rig)
        {
            // Inputs closed under a live assignment: the plug-in still goes cleanly, and a new backend serves again.
            messageThread.call([&] { rig.reset(); });
            {
                std::lock_guard<std::mutex> lock(midi.shared->mutex);
                midi.shared->stop = false;
            }
            ZvMidiInputManager::setBackend(
                std::make_unique<ScriptedMidiBackend>(std::vector<std::string>{"Keys", "Pads"}, midi.shared));
        }
    }
}
