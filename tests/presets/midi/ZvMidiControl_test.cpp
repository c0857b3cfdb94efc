// Scripted MIDI on its own thread through the real manager, parsers and sources into a real product plug-in.
#include "core/framework/ZvPluginParameterTarget.h"
#include "presets/midi/ZvMidiControl.h"
#include "presets/midi/ZvMidiEventSource.h"
#include "presets/midi/ZvParameterTargetRegistry.h"
#include "tests/core/product/GroltPlugInRig.h"
#include "tests/presets/midi/ScriptedMidiBackend.h"
#include "tests/support/MessageThreadFixture.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// Runs each test with MIDI control registered, a message thread and two scripted inputs. The
// message thread is declared before the MIDI feed and so is destroyed after it, which keeps it
// there for anything posted while the backend is being taken down.
struct MidiControl : ::testing::Test
{
    MidiControl() { registerMidiControl(); }
    ~MidiControl() override
    {
        // Learn mode is static state in the registry and would carry over into the next test. The
        // destructor body runs before the members go, so the message thread can still take this
        // call.
        messageThread.call([] { ZvParameterTargetRegistry::setAssignmentLearnMode(0); });
    }
    zvtest::MessageThread messageThread;
    ScriptedMidi midi;

    int indexOf(ZvGrolt_PlugIn* plugIn, const char* id) { return plugIn->getParameterIndex(parameterIdFromName(id)); }
    void play(std::vector<std::vector<std::uint8_t>> messages)
    {
        for (auto& m : messages)
            midi.send("Keys", m);
        // The order matters: delivery has to finish first, since the callbacks may post work to
        // the message thread, and draining earlier could miss it.
        midi.waitDelivered();
        messageThread.drain();
    }
};
}

TEST_F(MidiControl, TargetsForwardToThePlugIn)
{
    grolttest::PlugInRig rig(2);
    grolttest::PlugInRig other(2);
    messageThread.call([&] {
        const int gain = indexOf(rig.plugIn, "gain");
        ZvPluginParameterTarget* target = rig.plugIn->getParameterTarget(gain);
        EXPECT_TRUE(std::regex_match(target->getAddress(), std::regex("^/plugin/[0-9]+/gain$")));
        // The same parameter in two plug-ins must get different addresses, because lookup goes by
        // address alone.
        EXPECT_NE(target->getAddress(), other.plugIn->getParameterTarget(gain)->getAddress());
        EXPECT_EQ(ZvParameterTargetRegistry::findParameterTarget(target->getAddress()), target);
        EXPECT_EQ(target->getTargetKind(), 3);
        EXPECT_EQ(target->getText(5), "");
        EXPECT_EQ(target->getDescription(), rig.plugIn->getDisplayTitle() + " > " + rig.plugIn->getName(255) +
                                                " > " + target->getParameterName());
        // Toggle and steps without a source.
        target->setValue(0.5);
        // Toggling from 0.5 goes to 0 and the next toggle goes to 1. The step up of 0.1 then has
        // no room left, and the value stays at 1 instead of reaching 1.1.
        target->handleEvent(ZvGenericEventSource::kToggle, 0.0);
        EXPECT_DOUBLE_EQ(target->getValue(), 0.0);
        target->handleEvent(ZvGenericEventSource::kToggle, 0.0);
        EXPECT_DOUBLE_EQ(target->getValue(), 1.0);
        target->handleEvent(ZvGenericEventSource::kStepUp, 0.1);
        EXPECT_DOUBLE_EQ(target->getValue(), 1.0);
        // Copied before the plug-in is destroyed, so the lookup afterwards does not have to go
        // through the target.
        const std::string address = target->getAddress();
        rig.plugIn->destroy();
        rig.plugIn = nullptr;
        EXPECT_EQ(ZvParameterTargetRegistry::findParameterTarget(address), nullptr);
    });
}

TEST_F(MidiControl, LearnCommitsToTheFirstArmedTargetAndSurvivesAFreshPlugIn)
{
    grolttest::PlugInRig rig(2);
    const int gain = indexOf(rig.plugIn, "gain");
    const int afre = indexOf(rig.plugIn, "afre");
    ZvPluginParameterTarget* gainTarget = nullptr;
    messageThread.call([&] {
        gainTarget = rig.plugIn->getParameterTarget(gain);
        // Order counts here: gain is first and takes the learned source, while afre is disarmed
        // without one.
        ZvParameterTargetRegistry::setAssignmentTargets({gainTarget, rig.plugIn->getParameterTarget(afre)});
        EXPECT_EQ(ZvParameterTargetRegistry::getListeningEventSource(), nullptr) << "learning is off at first";
        ZvParameterTargetRegistry::setAssignmentLearnMode(1);
    });
    // The first message is learned: the listener posts the commit, which adopts it on the message thread.
    play({{0xB3, 21, 64}});
    messageThread.call([&] {
        EXPECT_TRUE(ZvParameterTargetRegistry::getArmedParameterTargets().empty());
        ASSERT_NE(gainTarget->getEventSourceSlot(), nullptr);
        EXPECT_EQ(rig.plugIn->getParameterTarget(afre)->getEventSourceSlot(), nullptr);
        EXPECT_NE(ZvParameterTargetRegistry::getListeningEventSource(), nullptr) << "continuous learning waits again";
        ZvParameterTargetRegistry::setAssignmentLearnMode(0);
    });
    // Only the first message fits the learned channel 3 and controller 21. The others differ in
    // controller or in channel and carry 127, so a filter that let either through would push gain
    // to 24.
    play({{0xB3, 21, 64}, {0xB3, 22, 127}, {0xB2, 21, 127}});
    // 64 / 127 of the 48 wide range, less 24, is 0.18898, which lands on 0.19 in steps of 0.01.
    messageThread.call([&] { EXPECT_NEAR(rig.plugIn->getParameterValue(gain), 0.19, 1e-9); });
    play({{0xB3, 21, 0}});
    messageThread.call([&] { EXPECT_NEAR(rig.plugIn->getParameterValue(gain), -24.0, 1e-9); });

    // Saved with the state, restored into a fresh plug-in: the new instance answers the same controller.
    const ZvGenericPreset state = messageThread.call([&] { return rig.plugIn->getCurrentPreset(1); });
    grolttest::PlugInRig fresh(2);
    messageThread.call([&] {
        fresh.plugIn->applyPreset(state);
        ZvPluginParameterTarget* restored = fresh.plugIn->getParameterTarget(gain);
        ASSERT_NE(restored->getEventSourceSlot(), nullptr);
        EXPECT_EQ(restored->getEventSourceSlot()->toJson(), gainTarget->getEventSourceSlot()->toJson());
        // A restore keeps the target objects and replaces only their sources.
        fresh.plugIn->applyPreset(state);
        // The pointer has to stay the same, so code that holds a target across a restore keeps a
        // valid one.
        EXPECT_EQ(fresh.plugIn->getParameterTarget(gain), restored);
    });
    play({{0xB3, 21, 127}});
    messageThread.call([&] { EXPECT_NEAR(fresh.plugIn->getParameterValue(gain), 24.0, 1e-9); });
}

// Walks through how the armed list changes and when mode 2 hands over what it heard. The steps
// build on each other, so moving one changes what the later checks mean.
TEST_F(MidiControl, ArmingRules)
{
    grolttest::PlugInRig rig(2);
    messageThread.call([&] {
        ZvPluginParameterTarget* a = rig.plugIn->getParameterTarget(0);
        ZvPluginParameterTarget* b = rig.plugIn->getParameterTarget(1);
        ZvParameterTargetRegistry::setAssignmentTargets({a, b});
        // Arming the same pair again must not list them twice.
        ZvParameterTargetRegistry::setAssignmentTargets({a, b});
        EXPECT_EQ(ZvParameterTargetRegistry::getArmedParameterTargets().size(), 2u);
        // The same two targets in the other order disarm nothing; the list still holds both.
        ZvParameterTargetRegistry::disarmAssignmentTargets({b, a});
        EXPECT_EQ(ZvParameterTargetRegistry::getArmedParameterTargets().size(), 2u);
        ZvParameterTargetRegistry::selectAssignmentTarget(nullptr);
        EXPECT_TRUE(ZvParameterTargetRegistry::getArmedParameterTargets().empty());
        ZvParameterTargetRegistry::selectAssignmentTarget(b);
        // Learning once: the last message before the armed list changes goes to the first armed target.
        ZvParameterTargetRegistry::setAssignmentLearnMode(2);
    });
    play({{0x90, 60, 100}});
    messageThread.call([&] {
        EXPECT_EQ(rig.plugIn->getParameterTarget(1)->getEventSourceSlot(), nullptr) << "mode 2 waits for the list";
        // Changing the selection is what commits the note to target 1, which was armed when it
        // arrived. Mode 2 then ends by itself: the mode is back to 0 and nothing listens.
        ZvParameterTargetRegistry::selectAssignmentTarget(rig.plugIn->getParameterTarget(0));
        EXPECT_NE(rig.plugIn->getParameterTarget(1)->getEventSourceSlot(), nullptr);
        EXPECT_EQ(ZvParameterTargetRegistry::getAssignmentLearnMode(), 0);
        EXPECT_EQ(ZvParameterTargetRegistry::getListeningEventSource(), nullptr);
        // A destroyed armed target leaves the list.
        rig.plugIn->destroy();
        rig.plugIn = nullptr;
        // Target 0 was armed by the selection above, so the list is empty only because destroying
        // the plug-in removed it.
        EXPECT_TRUE(ZvParameterTargetRegistry::getArmedParameterTargets().empty());
    });
}
