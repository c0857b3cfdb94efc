// The editors of the built bundles opened through the toolkit's VST3 hosting under Xvfb, with audio running
// on a thread of its own: what the editor shows, sizes from both sides, host automation seen in the editor, a
// real pointer drag reaching the host as one gesture, and open/close cycles that leave nothing behind.
#include "tests/shells/vst3/Vst3EditorHost.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using shellgui::pumpUntil;
using vst3host::AudioThread;
using vst3host::load;
using vst3host::OpenEditor;

namespace
{
constexpr int kDragged = 13; // Wet/Dry, the parameter the test editor shows and drags
constexpr int kHeaderHeight = 80;

// A parameter's gesture and value notices, as the host hears them.
struct GestureRecorder final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int index, float) override
    {
        if (index == kDragged && (events.empty() || events.back() != "perform"))
            events.push_back("perform");
    }
    void parameterGestureChanged(int index, bool starting) override
    {
        if (index == kDragged)
            events.push_back(starting ? "begin" : "end");
    }
    std::vector<std::string> events;
};

class Vst3EditorHost : public testing::Test
{
protected:
    // The plug-in's window inside the host's window once it shows more than one colour.
    bool shown(OpenEditor& open)
    {
        return pumpUntil([&] {
            return open.window() != 0 && x.differentColours(open.window(), open.editor->getLocalBounds()) > 2;
        });
    }
    juce::Colour pixel(OpenEditor& open, int px, int py) { return x.pixelAt(open.window(), px, py); }

    shellgui::XServerProbe x;
};

// The built bundle shows the product editor under the header, at its stored size (120 %: 930 x 815), while
// audio runs.
TEST_F(Vst3EditorHost, TheBuiltBundleShowsTheProductEditorUnderTheHeader)
{
    auto plugIn = load(ZV_GROLT_VST3_BUNDLE);
    ASSERT_NE(plugIn, nullptr);
    ASSERT_TRUE(plugIn->hasEditor());
    AudioThread audio(*plugIn);
    OpenEditor open(*plugIn);
    ASSERT_NE(open.editor, nullptr);
    ASSERT_TRUE(shown(open));
    ASSERT_TRUE(pumpUntil([&] { return open.editor->getWidth() == 930; }));
    EXPECT_GT(open.editor->getHeight(), 815);
    EXPECT_GT(x.differentColours(open.window(), {0, kHeaderHeight, 930, 815}), 16);
    EXPECT_TRUE(x.saveScreenshot(open.window(), "vst3_product_editor.png"));
}

// A reopen (the window kept from the close) shows the whole product editor again at its size.
TEST_F(Vst3EditorHost, AReopenedProductEditorShowsWholeAtItsSize)
{
    auto plugIn = load(ZV_GROLT_VST3_BUNDLE);
    ASSERT_NE(plugIn, nullptr);
    AudioThread audio(*plugIn);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(testing::Message() << "open " << round + 1);
        OpenEditor open(*plugIn);
        ASSERT_NE(open.editor, nullptr);
        ASSERT_TRUE(shown(open));
        ASSERT_TRUE(pumpUntil([&] { return open.editor->getWidth() == 930; }));
        ASSERT_TRUE(pumpUntil([&] { return x.embeddedWindowSize(open.window()).getWidth() == 930; }));
        // The editor's lower edge (the logo panel) is drawn, not left to the host's window.
        EXPECT_TRUE(
            pumpUntil([&] { return x.differentColours(open.window(), {0, kHeaderHeight + 700, 930, 100}) > 8; }));
        EXPECT_GT(x.differentColours(open.window(), {0, kHeaderHeight, 930, 815}), 16);
        if (round == 2)
        {
            EXPECT_TRUE(x.saveScreenshot(open.window(), "vst3_product_editor_reopened.png"));
        }
    }
}

TEST_F(Vst3EditorHost, SizesAutomationAndADragBetweenTheHostAndTheEditor)
{
    auto plugIn = load(ZV_EDITOR_TEST_BUNDLE);
    ASSERT_NE(plugIn, nullptr);
    AudioThread audio(*plugIn);
    OpenEditor open(*plugIn);
    ASSERT_NE(open.editor, nullptr);
    ASSERT_TRUE(shown(open));
    // The test editor is 400 x 200 under the header; the host's window follows the view.
    ASSERT_TRUE(pumpUntil([&] { return open.editor->getHeight() == kHeaderHeight + 200; }));
    const int width = open.editor->getWidth();
    EXPECT_GE(width, 400);
    EXPECT_TRUE(x.saveScreenshot(open.window(), "vst3_editor_test_bundle.png"));

    // The host resizes its window: the editor cannot be resized, so its window keeps its own size.
    ASSERT_EQ(x.embeddedWindowSize(open.window()), juce::Rectangle<int>(width, kHeaderHeight + 200));
    open.editor->setSize(900, 700);
    shellgui::pumpPending();
    ASSERT_TRUE(pumpUntil([&] { return open.editor->getWidth() == 900; }));
    EXPECT_EQ(x.embeddedWindowSize(open.window()), juce::Rectangle<int>(width, kHeaderHeight + 200));

    // Host automation shows in the editor: the bar reaches a quarter of its width.
    juce::AudioProcessorParameter* dragged = plugIn->getParameters()[kDragged];
    dragged->setValueNotifyingHost(0.25f);
    const int editorLeft = (width - 400) / 2;
    const int barY = kHeaderHeight + 100;
    const juce::Colour orange(0xFFFF8000u);
    ASSERT_TRUE(pumpUntil([&] { return pixel(open, editorLeft + 80, barY) == orange; }));
    EXPECT_NE(pixel(open, editorLeft + 120, barY), orange);

    // A real pointer drag over the editor reaches the host as begin, perform, end.
    GestureRecorder recorder;
    dragged->addListener(&recorder);
    const juce::Point<int> origin = open.editor->getScreenPosition();
    x.movePointer(origin.x + editorLeft + 100, origin.y + barY);
    x.pressButton(1, true);
    for (int step = 1; step <= 5; ++step)
    {
        x.movePointer(origin.x + editorLeft + 100 + 20 * step, origin.y + barY);
        shellgui::pumpPending();
    }
    x.pressButton(1, false);
    ASSERT_TRUE(pumpUntil([&] { return !recorder.events.empty() && recorder.events.back() == "end"; }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"begin", "perform", "end"}));
    EXPECT_NEAR(dragged->getValue(), 200.0 / 400.0, 0.02);
    dragged->removeListener(&recorder);

    // The editor resizes itself (middle click): the host's window takes the new size.
    x.movePointer(origin.x + editorLeft + 10, origin.y + kHeaderHeight + 10);
    x.pressButton(2, true);
    x.pressButton(2, false);
    ASSERT_TRUE(pumpUntil([&] { return open.editor->getHeight() == kHeaderHeight + 260; }));
    EXPECT_EQ(open.editor->getWidth(), std::max(520, width));
    EXPECT_GT(audio.count(), 0);
}

TEST_F(Vst3EditorHost, FiftyOpenAndCloseCyclesWhileAudioRunsAndTheHostAutomates)
{
    auto plugIn = load(ZV_EDITOR_TEST_BUNDLE);
    ASSERT_NE(plugIn, nullptr);
    AudioThread audio(*plugIn);
    juce::AudioProcessorParameter* automated = plugIn->getParameters()[kDragged];
    int round = 0;
    const auto cycle = [&] {
        OpenEditor open(*plugIn);
        ASSERT_NE(open.editor, nullptr);
        automated->setValueNotifyingHost(float(round++ % 10) / 10.0f);
        ASSERT_TRUE(shown(open));
        // The audio thread goes on while the editor opens and closes.
        const long before = audio.count();
        ASSERT_TRUE(pumpUntil([&] { return audio.count() > before; }));
    };
    for (int i = 0; i < 3; ++i)
        cycle();
    // The host's own windows leave a colormap each (the toolkit's X11 peer): only the plug-in's count.
    std::unique_ptr<OpenEditor> hostWindow = std::make_unique<OpenEditor>(*plugIn);
    ASSERT_TRUE(shown(*hostWindow));
    const unsigned long host = hostWindow->window();
    hostWindow.reset();
    const auto before = x.serverResources(host);
    const long rssBefore = shellgui::residentKiB();
    for (int i = 0; i < 50; ++i)
        cycle();
    const auto after = x.serverResources(host);
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.colormaps, before.colormaps);
    EXPECT_LT(shellgui::residentKiB() - rssBefore, 8192) << "resident memory grew over 50 cycles";
}
}
