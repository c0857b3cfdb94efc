// The VST2 editor through our VST2 host with a real X11 parent window under Xvfb, audio running on its own
// thread: the size before opening, what the editor shows, host automation seen in it, a real pointer drag
// reaching the host as begin, automate, end, editor-side resizes the host may refuse, closing mid-drag, and
// 50 open/close cycles that leave no X resources behind.
#include "tests/shells/gui/XServerProbe.h"
#include "tools/render/ZvVst2Host.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

using namespace Zv::Vst2;

namespace
{
constexpr int kDragged = 13; // Wet/Dry, the parameter the test editor shows and drags
constexpr int kHeaderHeight = 80;

// The host calls seen, for a wait that ended without the one it waited for.
std::string describe(const std::vector<ZvVst2Host::EditorCall>& calls)
{
    std::string text = "host calls (opcode:index:value):";
    for (const auto& c : calls)
        text += " " + std::to_string(int(c.opcode)) + ":" + std::to_string(c.index) + ":" + std::to_string(c.value);
    return text;
}

// Blocks through the host's audio thread until the object goes.
class AudioRunning
{
public:
    explicit AudioRunning(ZvVst2Host& host) : thread([this, &host] {
        std::vector<float> in(256), out(256);
        for (int i = 0; i < 256; ++i)
            in[std::size_t(i)] = 0.25f * std::sin(0.05f * float(i));
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {out.data(), out.data()};
        while (!stop.load())
        {
            // The host's own audio thread also plays automation, between blocks.
            if (const float value = automation.exchange(-1.0f); value >= 0.0f)
                host.setParameterOnAudioThread(kDragged, value);
            host.process(ins, outs, 256);
            blocks.fetch_add(1);
        }
    })
    {
    }
    ~AudioRunning()
    {
        stop.store(true);
        thread.join();
    }
    long count() const { return blocks.load(); }
    // Plays `value` of the dragged parameter from the audio thread before the next block.
    void automate(float value) { automation.store(value); }

private:
    std::atomic<float> automation{-1.0f};
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread thread;
};

class Vst2EditorHost : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        host = ZvVst2Host::load(modulePath(), error);
        ASSERT_NE(host, nullptr) << error;
        ASSERT_TRUE(host->start(48000.0f, 256, 2));
        ASSERT_NE(host->effect()->flags & EffectFlags::hasEditor, 0);
        parent = x.createTopLevel(1000, 1000);
    }
    // The module under test: the one whose product editor is the small test editor.
    virtual const char* modulePath() const { return ZV_EDITOR_TEST_MODULE; }
    void TearDown() override
    {
        host.reset();
        x.destroy(parent);
    }

    // The host's idle calls until `done` holds; the editor's own events run on the module's thread.
    bool idleUntil(const std::function<bool()>& done)
    {
        for (int round = 0; round < 3000; ++round)
        {
            host->dispatch(EffectOpcode::editIdle);
            if (done())
                return true;
            // A host's idle timer: the next idle call after at most 10 ms.
            ::poll(nullptr, 0, 10);
        }
        return done();
    }
    juce::Colour pixel(int px, int py) { return x.pixelAt(parent, px, py); }
    bool openInto(unsigned long window)
    {
        return host->dispatch(EffectOpcode::editOpen, 0, 0, reinterpret_cast<void*>(window)) == 1
               && idleUntil([&] { return x.differentColours(window, {0, 0, 400, kHeaderHeight + 200}) > 2; });
    }

    shellgui::XServerProbe x;
    std::unique_ptr<ZvVst2Host> host;
    unsigned long parent = 0;
};

TEST_F(Vst2EditorHost, OpensIntoTheHostWindowAndTalksToTheHost)
{
    AudioRunning audio(*host);
    Rect* rect = nullptr;
    ASSERT_EQ(host->dispatch(EffectOpcode::editGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kHeaderHeight + 200);
    // The test editor is 400 wide; the view is at least as wide as the header needs, the editor centred in it.
    const int width = rect->right;
    EXPECT_GE(width, 400);
    const int editorLeft = (width - 400) / 2;
    Rect* again = nullptr;
    ASSERT_EQ(host->dispatch(EffectOpcode::editGetRect, 0, 0, &again), 1);
    EXPECT_EQ(again->bottom, rect->bottom);

    ASSERT_TRUE(openInto(parent));
    EXPECT_EQ(x.embeddedWindowSize(parent), juce::Rectangle<int>(width, kHeaderHeight + 200));
    EXPECT_TRUE(x.saveScreenshot(parent, "vst2_editor.png"));

    // Host automation shows in the editor.
    host->setParameter(kDragged, 0.25f);
    const juce::Colour orange(0xFFFF8000u);
    const int barY = kHeaderHeight + 100;
    ASSERT_TRUE(idleUntil([&] { return pixel(editorLeft + 80, barY) == orange; }));
    EXPECT_NE(pixel(editorLeft + 120, barY), orange);
    // Automation the host plays from its audio thread shows too (through the shell's mailbox).
    audio.automate(0.375f);
    ASSERT_TRUE(idleUntil([&] { return pixel(editorLeft + 140, barY) == orange; }));
    EXPECT_NE(pixel(editorLeft + 160, barY), orange);
    host->setParameter(kDragged, 0.25f);
    ASSERT_TRUE(idleUntil([&] { return pixel(editorLeft + 120, barY) != orange; }));

    // A real pointer drag: begin, automation, end.
    host->takeEditorCalls();
    host->automations();
    int originX = 0, originY = 0;
    {
        Display* d = XOpenDisplay(nullptr);
        Window child = 0;
        XTranslateCoordinates(d, parent, DefaultRootWindow(d), 0, 0, &originX, &originY, &child);
        XCloseDisplay(d);
    }
    x.movePointer(originX + editorLeft + 100, originY + barY);
    x.pressButton(1, true);
    for (int step = 1; step <= 5; ++step)
    {
        x.movePointer(originX + editorLeft + 100 + 20 * step, originY + barY);
        host->dispatch(EffectOpcode::editIdle);
    }
    x.pressButton(1, false);
    std::vector<ZvVst2Host::EditorCall> calls;
    ASSERT_TRUE(idleUntil([&] {
        for (const auto& c : host->takeEditorCalls())
            calls.push_back(c);
        return !calls.empty() && calls.back().opcode == HostOpcode::endEdit;
    })) << "the drag's endEdit; " << describe(calls);
    EXPECT_EQ(calls, (std::vector<ZvVst2Host::EditorCall>{{HostOpcode::beginEdit, kDragged, 0},
                                                          {HostOpcode::endEdit, kDragged, 0}}));
    ASSERT_FALSE(host->automations().empty());
    EXPECT_NEAR(host->getParameter(kDragged), 0.5f, 0.02f);

    // The editor resizes itself; a host that refuses keeps its window, the editor's window still follows.
    host->setSizeWindowAnswer(0);
    x.movePointer(originX + editorLeft + 10, originY + kHeaderHeight + 10);
    x.pressButton(2, true);
    x.pressButton(2, false);
    ASSERT_TRUE(idleUntil([&] { return x.embeddedWindowSize(parent) == juce::Rectangle<int>(520, kHeaderHeight + 260); }))
        << "the editor's window at 520 x " << kHeaderHeight + 260;
    // Input waits for the editor laid out and painted at its new size: the strip below its old height.
    ASSERT_TRUE(idleUntil([&] { return x.differentColours(parent, {0, kHeaderHeight + 210, 520, 50}) > 2; }))
        << "the editor painted at 520 x 260";
    bool asked = false;
    for (const auto& c : host->takeEditorCalls())
        asked = asked || (c.opcode == HostOpcode::sizeWindow && c.index == 520 && c.value == kHeaderHeight + 260);
    EXPECT_TRUE(asked);

    // Closing mid-drag ends the gesture toward the host.
    x.movePointer(originX + 100, originY + barY);
    x.pressButton(1, true);
    ASSERT_TRUE(idleUntil([&] {
        for (const auto& c : host->takeEditorCalls())
            calls.push_back(c);
        return calls.back().opcode == HostOpcode::beginEdit;
    })) << "the press's beginEdit; " << describe(calls);
    host->dispatch(EffectOpcode::editClose);
    x.pressButton(1, false);
    const auto afterClose = host->takeEditorCalls();
    ASSERT_FALSE(afterClose.empty());
    EXPECT_EQ(afterClose.back().opcode, HostOpcode::endEdit);
    EXPECT_GT(audio.count(), 0);
}

TEST_F(Vst2EditorHost, FiftyOpenAndCloseCyclesWhileAudioRunsAndTheHostAutomates)
{
    AudioRunning audio(*host);
    const auto cycle = [&](int round) {
        ASSERT_TRUE(openInto(parent));
        host->setParameter(kDragged, float(round % 10) / 10.0f);
        const long before = audio.count();
        ASSERT_TRUE(idleUntil([&] { return audio.count() > before; }));
        host->dispatch(EffectOpcode::editClose);
    };
    for (int i = 0; i < 3; ++i)
        cycle(i);
    const auto before = x.serverResources(parent);
    const long rssBefore = shellgui::residentKiB();
    for (int i = 0; i < 50; ++i)
        cycle(i);
    const auto after = x.serverResources(parent);
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.colormaps, before.colormaps);
    EXPECT_LT(shellgui::residentKiB() - rssBefore, 8192) << "resident memory grew over 50 cycles";
    // The instance goes with its editor open: one owner deletes the view.
    ASSERT_TRUE(openInto(parent));
}

// The shipped module shows the product editor under the view header, whole, at its size, also when reopened.
class Vst2ProductEditorHost : public Vst2EditorHost
{
protected:
    const char* modulePath() const override { return ZV_GROLT_VST2_MODULE; }
};

TEST_F(Vst2ProductEditorHost, TheShippedModuleShowsTheProductEditorUnderTheHeader)
{
    AudioRunning audio(*host);
    Rect* rect = nullptr;
    ASSERT_EQ(host->dispatch(EffectOpcode::editGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 930);
    EXPECT_GT(rect->bottom - rect->top, kHeaderHeight + 700);
    const juce::Rectangle<int> size(rect->right - rect->left, rect->bottom - rect->top);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first open" : "reopened");
        ASSERT_TRUE(openInto(parent));
        EXPECT_EQ(x.embeddedWindowSize(parent), size);
        // The editor's knobs, readouts and logo fill the area under the header, to its lower right corner.
        ASSERT_TRUE(idleUntil([&] {
            return x.differentColours(parent, {0, kHeaderHeight, size.getWidth(), size.getHeight() - kHeaderHeight}) > 16;
        }));
        EXPECT_GT(x.differentColours(parent, {size.getWidth() - 200, size.getHeight() - 200, 200, 200}), 2);
        if (round == 0)
        {
            EXPECT_TRUE(x.saveScreenshot(parent, "vst2_product_editor.png"));
        }
        host->dispatch(EffectOpcode::editClose);
    }
}
}
