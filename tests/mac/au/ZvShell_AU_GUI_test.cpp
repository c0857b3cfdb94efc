/*
 * Drives the Audio Unit editor glue with a test unit and a recording view, and checks what arrives
 * at the host's side. Edits go in either on the glue itself or through the shell's parameter
 * controller, and come out as parameter sets and gesture events in the one ZvAuHostRecorder that
 * the tests share. Because that recorder outlives a glue, a test clears the list it is about to
 * count before it acts. Other tests follow lifetimes: the shared tooltip window, the event
 * listener and a view that the glue owns.
 */
#include "mac/au/IZvAuHostView.h"
#include "mac/au/ZvShell_AU_GUI.h"
#include "tests/mac/au/AuTestHost.h"

#include "core/framework/IVekPlugIn.h"
#include "shells/gui/ZvShellParameterController.h"
#include "shells/gui/ZvShell_ViewComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Keeps just the latest size asked for; a width still at zero means that no size has been
// requested yet.
struct RecordingView final : IZvAuHostView
{
    void setFrameSize(float w, float h) override
    {
        width = w;
        height = h;
    }
    float width = 0.0f;
    float height = 0.0f;
};

class AuEditorGlue : public ::testing::Test
{
protected:
    // Declared first, so it is constructed before the unit and the view and destroyed after them;
    // whatever they do with the toolkit happens while its GUI is initialised.
    juce::ScopedJuceInitialiser_GUI toolkit;
    AuTestHost host;
    RecordingView view;
};
}

TEST_F(AuEditorGlue, SizesComeHeightFirstAndGoWidthFirst)
{
    ZvShell_AU_GUI glue(&view, &host.au());
    // The first argument is the height: 815 must arrive as height and 930 as width. Two different
    // numbers make a swap visible.
    EXPECT_TRUE(glue.setViewContainerSize(815, 930));
    EXPECT_FLOAT_EQ(view.width, 930.0f);
    EXPECT_FLOAT_EQ(view.height, 815.0f);
}

TEST_F(AuEditorGlue, EditorsShareOneTooltipWindow)
{
    EXPECT_EQ(ZvShell_AU_GUI::getSharedTooltipWindow(), nullptr);
    {
        // Held by pointer so that it can go before `second`; plain locals would be destroyed in
        // the reverse order and the case below could not arise.
        auto first = std::make_unique<ZvShell_AU_GUI>(&view, &host.au());
        juce::TooltipWindow* window = ZvShell_AU_GUI::getSharedTooltipWindow();
        ASSERT_NE(window, nullptr);
        ZvShell_AU_GUI second(&view, &host.au());
        EXPECT_EQ(ZvShell_AU_GUI::getSharedTooltipWindow(), window);
        EXPECT_EQ(ZvShell_AU_GUI::getEditorCount(), 2);
        second.setTooltipsEnabled(true);
        // The editor that was there when the window appeared goes first. The window has to stay
        // the same object, since another editor still shares it.
        first.reset();
        EXPECT_EQ(ZvShell_AU_GUI::getSharedTooltipWindow(), window);
    }
    EXPECT_EQ(ZvShell_AU_GUI::getSharedTooltipWindow(), nullptr);
    EXPECT_EQ(ZvShell_AU_GUI::getEditorCount(), 0);
}

TEST_F(AuEditorGlue, EditsReachTheHostInItsUnits)
{
    ZvShell_AU_GUI glue(&view, &host.au());
    EXPECT_EQ(glue.getPlugIn(), host.au().getPlugIn());
    auto& recorder = ZvAuHostRecorder::instance();
    recorder.sets.clear();
    // Both calls take plain values, but the host is given its own scale: 100 on the logarithmic
    // parameter becomes log(100) / log(440), about 0.7566, while the linear gain passes through as
    // -6.
    glue.setParameterValue(zvAuCode("afre"), 100.0);
    glue.setParameterValue(zvAuCode("gain"), -6.0);
    ASSERT_EQ(recorder.sets.size(), 2u);
    EXPECT_NEAR(recorder.sets[0].value, std::log(100.0) / std::log(440.0), 1e-6);
    EXPECT_EQ(recorder.sets[0].parameter.mAudioUnit, &host.au());
    EXPECT_FLOAT_EQ(recorder.sets[1].value, -6.0f);
    // Writing and reading use different scales: the plug-in now holds the plain 100, yet the glue
    // reads back the host's 0.7566. Code that feeds a value it read straight into a set would
    // change the parameter.
    EXPECT_NEAR(host.au().getPlugIn()->getParameterValueById(zvAuCode("afre")), 100.0, 1e-3);
    EXPECT_NEAR(glue.getParameterValue(zvAuCode("afre")), std::log(100.0) / std::log(440.0), 1e-6);
    EXPECT_DOUBLE_EQ(glue.getTempo(), 120.0);
    EXPECT_DOUBLE_EQ(glue.getSampleRate(), host.au().GetSampleRate());
    EXPECT_EQ(glue.getNumInputChannels(), 2);
    EXPECT_EQ(glue.getNumOutputChannels(), 2);

    recorder.events.clear();
    glue.beginParameterGesture(zvAuCode("gain"));
    glue.endParameterGesture(zvAuCode("gain"));
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].mEventType, kAudioUnitEvent_BeginParameterChangeGesture);
    EXPECT_EQ(recorder.events[1].mEventType, kAudioUnitEvent_EndParameterChangeGesture);
    EXPECT_EQ(recorder.events[1].mArgument.mParameter.mParameterID, zvAuCode("gain"));
}

TEST_F(AuEditorGlue, TheListenerWatchesEveryParameterUntilTheGlueGoes)
{
    auto& recorder = ZvAuHostRecorder::instance();
    // Emptied first so that index 0 below is the listener of this glue and not one left by an
    // earlier test.
    recorder.listeners.clear();
    {
        ZvShell_AU_GUI glue(&view, &host.au());
        ASSERT_EQ(recorder.listeners.size(), 1u);
        const auto& listener = recorder.listeners[0];
        EXPECT_FLOAT_EQ(float(listener.interval), 0.033333335f);
        const int n = host.au().getPlugIn()->getNumParameters();
        // Three event types are registered for each parameter, in a row: entry 0 is the value
        // change and entry 2 the gesture end of the first parameter, so entry 3 already belongs to
        // the second one, 'afre'.
        ASSERT_EQ(listener.types.size(), std::size_t(3 * n));
        EXPECT_EQ(listener.types[0].mEventType, kAudioUnitEvent_ParameterValueChange);
        EXPECT_EQ(listener.types[2].mEventType, kAudioUnitEvent_EndParameterChangeGesture);
        EXPECT_EQ(listener.types[3].mArgument.mParameter.mParameterID, zvAuCode("afre"));
    }
    // The value-change registrations go, then the listener.
    EXPECT_TRUE(recorder.listeners[0].disposed);
    // The recorder still holds the entry after the glue has gone. Just the value-change types must
    // have been taken out; the loop accepts gesture types that are still listed.
    for (const auto& type : recorder.listeners[0].types)
        EXPECT_NE(type.mEventType, kAudioUnitEvent_ParameterValueChange);
}

TEST_F(AuEditorGlue, WithoutAListenerOrAPlugInEditsStillGo)
{
    auto& recorder = ZvAuHostRecorder::instance();
    // The failing status is in force for this one constructor and put back right after it, because
    // the recorder is shared and would refuse later glues too.
    recorder.listenerCreateStatus = -108;
    ZvShell_AU_GUI glue(&view, &host.au());
    recorder.listenerCreateStatus = noErr;
    EXPECT_EQ(glue.getEventListener(), nullptr);
    recorder.sets.clear();
    // With no listener the edit must still be sent exactly once: sending does not depend on being
    // notified.
    glue.setParameterValue(zvAuCode("gain"), 2.0);
    EXPECT_EQ(recorder.sets.size(), 1u);

    // A unit that does not answer 'Zvpn'.
    ZvShell_AU_GUI orphan(&view, nullptr);
    EXPECT_EQ(orphan.getPlugIn(), nullptr);
    // With neither unit nor plug-in the call has nothing to reach; the test asks that it returns
    // normally, and that the channel count then reads 0.
    orphan.setParameterValue(zvAuCode("gain"), 2.0);
    EXPECT_EQ(orphan.getNumInputChannels(), 0);
}

// The shell view's controller talks to the glue only as a ZvShell_GUI.
TEST_F(AuEditorGlue, TheShellControllerReachesTheHostByFourCharacterId)
{
    ZvShell_AU_GUI au(&view, &host.au());
    ZvShell_GUI& glue = au;
    ZvShellParameterController controller(&glue);
    IVekPlugIn* plugIn = host.au().getPlugIn();
    ASSERT_EQ(glue.getPlugIn(), plugIn);
    const std::uint32_t attack = zvAuCode("afre"); // "Osc 1 Attack Frequency", logarithmic taper
    const std::uint32_t gain = zvAuCode("gain");   // "Output Gain", linear
    auto& recorder = ZvAuHostRecorder::instance();
    recorder.sets.clear();
    recorder.events.clear();

    controller.beginParameterGesture(attack);
    controller.setParameterValue(attack, 100.0);
    // Gain is set without a gesture of its own, inside the one open on the other parameter. The
    // value must still go out, and no event may be added for it.
    controller.setParameterValue(gain, -6.0);
    controller.endParameterGesture(attack);

    ASSERT_EQ(recorder.sets.size(), 2u);
    // The expected value comes from the plug-in's own conversion and is then pinned to a literal
    // number, so a mistake in that conversion cannot hide by being on both sides of the
    // comparison.
    const double normalized = plugIn->valueToNormalized(plugIn->getParameterIndex(attack), 100.0);
    EXPECT_NEAR(normalized, 0.756587, 1e-6);
    EXPECT_FLOAT_EQ(recorder.sets[0].value, float(normalized));
    EXPECT_EQ(recorder.sets[0].parameter.mParameterID, attack);
    EXPECT_EQ(recorder.sets[0].parameter.mScope, kAudioUnitScope_Global);
    EXPECT_FLOAT_EQ(recorder.sets[1].value, -6.0f);
    EXPECT_NEAR(controller.getParameterValue(attack), normalized, 1e-6);

    const std::pair<UInt32, std::uint32_t> expected[] = {
        {kAudioUnitEvent_BeginParameterChangeGesture, attack},
        {kAudioUnitEvent_EndParameterChangeGesture, attack},
    };
    // Stops the test when the count differs, since the loop below indexes the recorded events by
    // the expected length.
    ASSERT_EQ(recorder.events.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(recorder.events[i].mEventType, expected[i].first) << i;
        EXPECT_EQ(recorder.events[i].mArgument.mParameter.mParameterID, expected[i].second) << i;
        EXPECT_EQ(recorder.events[i].mArgument.mParameter.mAudioUnit, &host.au()) << i;
    }

    // An end without its begin never reaches the host; the base keeps its answers.
    controller.endParameterGesture(gain);
    EXPECT_EQ(recorder.events.size(), std::size(expected));
    EXPECT_EQ(glue.getViewComponent(), nullptr);
    EXPECT_DOUBLE_EQ(glue.getTempo(), 120.0);
}

// A view the glue made itself goes with the glue, and its open gesture still ends toward the host.
TEST_F(AuEditorGlue, AnOwnedViewGoesFirstAndEndsItsGestures)
{
    auto& recorder = ZvAuHostRecorder::instance();
    // Held by pointer so that the test picks the moment of destruction and can look at the
    // recorder afterwards.
    auto glue = std::make_unique<ZvShell_AU_GUI>(&view, &host.au());
    ZvShell_ViewComponent* shellView = glue->createViewComponent();
    ASSERT_NE(shellView, nullptr);
    EXPECT_TRUE(glue->ownsViewComponent());
    EXPECT_GT(view.width, 0.0f); // the new view asked for its size
    // Cleared after the view is made, so the two events counted below are the begin made here and
    // the end that destruction adds.
    recorder.events.clear();
    shellView->getParameterController()->beginParameterGesture(zvAuCode("gain"));
    // `shellView` belongs to the glue and dangles from here on; the checks that follow read the
    // recorder and the static count instead.
    glue.reset();
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[1].mEventType, kAudioUnitEvent_EndParameterChangeGesture);
    EXPECT_EQ(recorder.events[1].mArgument.mParameter.mParameterID, zvAuCode("gain"));
    EXPECT_EQ(ZvShell_AU_GUI::getEditorCount(), 0);
}
