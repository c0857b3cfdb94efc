// The shell's view over a recording glue: layout and host sizes, the editor's attachment, a plug-in replaced
// under an open view, gestures that always end, the tick that follows display frames on screen, and the
// per-format tooltip window.
#include "editor/ZvPlugInUI.h"
#include "editor/ZvPlugInUIParameterHandler.h"
#include "shells/gui/ZvFrameTickGate.h"
#include "shells/gui/ZvPlugInUIHost.h"
#include "shells/gui/ZvSharedTooltipWindow.h"
#include "shells/gui/ZvShellParameterController.h"
#include "shells/gui/ZvShell_ViewComponent.h"
#include "tests/core/product/GroltPlugInRig.h"
#include "tests/shells/gui/ShellGuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using shellgui::RecordingGlue;

namespace
{
class ShellView : public testing::Test
{
protected:
    void SetUp() override { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }

    shellgui::TestEditorScope editors;
    grolttest::PlugInRig mono{1};
    grolttest::PlugInRig stereo{2};
    RecordingGlue glue;
};

TestPlugInEditor* shownEditor(ZvShell_ViewComponent& view)
{
    return dynamic_cast<TestPlugInEditor*>(view.getPlugInUI());
}

TEST_F(ShellView, StacksTheHeaderOverTheEditorAndAsksTheHostForTheWholeSizeHeightFirst)
{
    glue.plugIn = mono.plugIn;
    ZvShell_ViewComponent* view = glue.createViewComponent();
    ASSERT_TRUE(glue.ownsViewComponent());
    TestPlugInEditor* editor = shownEditor(*view);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->initializeCount, 1);
    EXPECT_EQ(editor->refreshCount, 1);
    EXPECT_EQ(editor->sampleRate, mono.plugIn->getSampleRate());
    EXPECT_EQ(editor->controller, view->getParameterController());
    EXPECT_EQ(editor->host, view);

    const int headerHeight = view->getHeader().getHeight();
    const int minimumWidth = view->getHeader().getMinimumWidth();
    EXPECT_EQ(view->getWidth(), std::max(400, minimumWidth));
    EXPECT_EQ(view->getHeight(), headerHeight + 200);
    EXPECT_EQ(glue.containerSizes.back(), std::make_pair(headerHeight + 200, std::max(400, minimumWidth)));

    // Narrower than the header: the view keeps the header's minimum width, the holder spans it and
    // centres the editor.
    glue.containerSizes.clear();
    editor->resizeEditor(300, 300);
    EXPECT_EQ(view->getWidth(), minimumWidth);
    EXPECT_EQ(view->getHeight(), headerHeight + 300);
    EXPECT_EQ(view->getHolder().getBounds(), juce::Rectangle<int>(0, headerHeight, minimumWidth, 300));
    ASSERT_FALSE(glue.containerSizes.empty());
    EXPECT_EQ(glue.containerSizes.back(), std::make_pair(headerHeight + 300, minimumWidth));
    EXPECT_EQ(editor->getParentComponent()->getParentComponent()->getX(), (minimumWidth - 300) / 2);

    // The bounds already held change nothing and do not resize the host window.
    glue.containerSizes.clear();
    EXPECT_TRUE(view->setUIBounds({0, 0, 300, 300}));
    EXPECT_TRUE(glue.containerSizes.empty());

    // Room on the left widens the view by as much.
    view->setLeftInset(50);
    EXPECT_EQ(view->getHolder().getX(), 50);
    EXPECT_EQ(glue.containerSizes.back(), std::make_pair(headerHeight + 300, std::max(350, minimumWidth)));
}

TEST_F(ShellView, APlugInReplacedByTheShellGetsANewEditorWithinATick)
{
    glue.plugIn = mono.plugIn;
    ZvShell_ViewComponent* view = glue.createViewComponent();
    ASSERT_EQ(view->getPlugInUI()->GetPlugIn(), mono.plugIn);
    const int before = TestPlugInEditor::liveCount();

    glue.plugIn = stereo.plugIn;
    ASSERT_TRUE(shellgui::pumpUntil([&] {
        return view->getPlugInUI() != nullptr && view->getPlugInUI()->GetPlugIn() == stereo.plugIn;
    }));
    EXPECT_EQ(TestPlugInEditor::liveCount(), before);
    EXPECT_EQ(view->getHolder().getPlugInUI(), view->getPlugInUI());

    // A shell without a plug-in: the editor goes and none replaces it.
    glue.plugIn = nullptr;
    ASSERT_TRUE(shellgui::pumpUntil([&] { return view->getPlugInUI() == nullptr; }));
    EXPECT_EQ(TestPlugInEditor::liveCount(), before - 1);
}

TEST_F(ShellView, MeterTicksReachTheEditorAtThirtyHertz)
{
    glue.plugIn = mono.plugIn;
    ZvShell_ViewComponent* view = glue.createViewComponent();
    ASSERT_TRUE(shellgui::pumpUntil([&] { return shownEditor(*view)->meterTicks >= 3; }));
}

TEST_F(ShellView, WithoutAnEditorTheHolderStaysEmpty)
{
    setGroltEditorFactory(nullptr);
    glue.plugIn = mono.plugIn;
    ZvShell_ViewComponent* view = glue.createViewComponent();
    EXPECT_EQ(view->getPlugInUI(), nullptr);
    EXPECT_EQ(view->getHolder().getPlugInUI(), nullptr);
    EXPECT_GT(view->getWidth(), 0);
    EXPECT_GT(view->getHeight(), view->getHeader().getHeight() - 1);
}

TEST_F(ShellView, EveryBeginReachesTheGlueWithExactlyOneEnd)
{
    struct Case
    {
        const char* name;
        bool deletesView;
        std::function<void(ZvShell_ViewComponent&)> interrupt;
    };
    const std::vector<Case> cases = {
        {"the view goes mid-drag", true, [&](ZvShell_ViewComponent&) { glue.setViewComponent(nullptr); }},
        {"the editor is removed", false, [](ZvShell_ViewComponent& v) { v.removePlugInUI(); }},
        {"the plug-in is replaced", false, [&](ZvShell_ViewComponent& v) {
             glue.plugIn = stereo.plugIn;
             shellgui::pumpUntil([&] { return v.getPlugInUI() && v.getPlugInUI()->GetPlugIn() == stereo.plugIn; });
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        glue.plugIn = mono.plugIn;
        glue.edits.clear();
        ZvShell_ViewComponent* view = glue.createViewComponent();
        IZvParameterController* controller = view->getParameterController();
        controller->endParameterGesture(7); // no begin: dropped
        controller->beginParameterGesture(7);
        controller->beginParameterGesture(7); // nested: counted, not sent again
        controller->setParameterValue(7, 0.5);
        c.interrupt(*view);
        if (!c.deletesView)
        {
            controller->endParameterGesture(7); // the widget's late ends find nothing open
            controller->endParameterGesture(7);
        }
        EXPECT_EQ(glue.edits, (std::vector<std::string>{"begin 7", "set 7", "end 7"}));
        glue.setViewComponent(nullptr);
    }
}

TEST_F(ShellView, TooltipsHighlightAndHostAttachForwardToTheirOwners)
{
    glue.plugIn = mono.plugIn;
    ZvShell_ViewComponent* view = glue.createViewComponent();
    view->notifyUIFlag(true);
    EXPECT_EQ(glue.tooltipSwitches, std::vector<bool>{true});
    view->setControlHighlightInfo("Gain", true, 2);
    EXPECT_EQ(shownEditor(*view)->highlightedId, std::uint32_t('G') << 24 | 'a' << 16 | 'i' << 8 | 'n');
    view->setControlHighlightInfo("ab", true, 2); // too short for an id: ignored
    view->setHostViewSize(640, 480);
    EXPECT_EQ(view->getHostViewSize().width, 640);
    EXPECT_EQ(view->getHostViewSize().height, 480);

    // The default host initialises an editor once, however often it is attached.
    TestPlugInEditor editor(mono.plugIn);
    {
        struct : ZvPlugInUIHost
        {
            void notifyUIFlag(bool) override {}
        } host;
        EXPECT_EQ(host.getHostViewSize().width, 32767);
        host.setPlugInUI(&editor, nullptr, false);
        host.setPlugInUI(nullptr, nullptr, false);
        host.setPlugInUI(&editor, nullptr, false);
        EXPECT_EQ(editor.initializeCount, 1);
        EXPECT_EQ(editor.host, &host);
    }
    EXPECT_EQ(editor.host, nullptr);
}

// Frames of a display at `hz` (every other one `jitterMs` late) over `seconds`, none for `stallMs` after the
// first second: the times of the frames that ticked.
std::vector<double> framesTicked(double hz, double jitterMs, double seconds, double stallMs = 0.0)
{
    ZvFrameTickGate gate(1000.0 / 30.0, 4.0);
    std::vector<double> ticks;
    const double frame = 1000.0 / hz;
    gate.restart(0.0);
    for (int i = 0; i * frame < 1000.0 * seconds; ++i)
    {
        const double t = i * frame + (i % 2 == 1 ? jitterMs : 0.0);
        if (t >= 1000.0 && t < 1000.0 + stallMs)
            continue;
        if (gate.frame(t))
            ticks.push_back(t);
    }
    return ticks;
}

TEST(FrameTickGate, ThirtyTicksASecondAtEveryDisplayRateEachNearItsStep)
{
    struct Case
    {
        double hz, jitterMs;
    };
    for (const Case c : {Case{30, 0}, Case{48, 0}, Case{59.94, 0}, Case{60, 0}, Case{60, 1.5}, Case{75, 0},
                         Case{100, 0}, Case{100, 2}, Case{120, 0}, Case{144, 0}, Case{240, 0.5}})
    {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, jitter " << c.jitterMs << " ms");
        const auto ticks = framesTicked(c.hz, c.jitterMs, 10.0);
        EXPECT_NEAR(double(ticks.size()), 300.0, 1.0);
        // No tick waits past the frame after its step, none comes more than the early margin before it.
        double shortest = 1e9, longest = 0.0;
        for (std::size_t i = 1; i < ticks.size(); ++i)
        {
            shortest = std::min(shortest, ticks[i] - ticks[i - 1]);
            longest = std::max(longest, ticks[i] - ticks[i - 1]);
        }
        const double frame = 1000.0 / c.hz + 2.0 * c.jitterMs;
        EXPECT_GE(shortest, 1000.0 / 30.0 - 4.0 - frame);
        EXPECT_LE(longest, 1000.0 / 30.0 + 4.0 + frame);
    }
    // A display slower than the tick: every frame ticks.
    EXPECT_EQ(framesTicked(24.0, 0.0, 10.0).size(), 240u);
}

TEST(FrameTickGate, AfterAStallTheTicksStartAgainWithoutABurst)
{
    const auto ticks = framesTicked(100.0, 0.0, 3.0, 500.0);
    const auto after = std::find_if(ticks.begin(), ticks.end(), [](double t) { return t >= 1500.0; });
    ASSERT_NE(after, ticks.end());
    ASSERT_GE(ticks.end() - after, 3);
    EXPECT_EQ(after[0], 1500.0);
    // The frames after the stall are 10 ms apart: no two ticks on neighbouring frames.
    EXPECT_GE(after[1] - after[0], 1000.0 / 30.0 - 4.0 - 10.0);
    EXPECT_GE(after[2] - after[1], 1000.0 / 30.0 - 4.0 - 10.0);
}

// A product-style editor with its parameter handler, counting meter ticks and what the handler delivers.
class HandledEditor final : public ZvPlugInUI
{
public:
    using ZvPlugInUI::ZvPlugInUI;
    static IZvPlugInUI* make(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment)
    {
        return new HandledEditor(plugIn, environment);
    }
    void UpdateMeters() override { ++meterTicks; }
    void ParametersChanged(int count, const std::int32_t* indices, const double* values) override
    {
        delivered += count;
        ZvPlugInUI::ParametersChanged(count, indices, values);
    }
    int meterTicks = 0;
    int delivered = 0;
};

TEST(ShellViewTick, OnScreenItFollowsTheDisplayFramesAndDrainsTheHandlerOffScreenATimerTicks)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    setGroltEditorFactory(HandledEditor::make);
    grolttest::PlugInRig mono{1};
    RecordingGlue glue;
    glue.plugIn = mono.plugIn;
    ZvShell_ViewComponent* view = glue.createViewComponent();
    auto* editor = dynamic_cast<HandledEditor*>(view->getPlugInUI());
    ASSERT_NE(editor, nullptr);
    ZvPlugInUIParameterHandler* handler = editor->GetParameterHandler();
    ASSERT_NE(handler, nullptr);
    // A value from another thread waits for the next tick.
    int sent = 0;
    const auto sendFromAnotherThread = [&] {
        ++sent;
        std::thread([&] { handler->parameterChanged(0, 0.25 * sent, 0); }).join();
    };
    const auto ticksAndDelivers = [&] {
        const int ticks = editor->meterTicks;
        sendFromAnotherThread();
        return shellgui::pumpUntil([&] { return editor->delivered >= sent && editor->meterTicks >= ticks + 3; });
    };

    // Off screen the timers tick, the handler's its own.
    EXPECT_FALSE(handler->isTickedByCaller());
    EXPECT_TRUE(ticksAndDelivers());

    // On screen the frames tick, and the view's tick drains the handler.
    view->addToDesktop(0);
    view->setVisible(true);
    ASSERT_TRUE(shellgui::pumpUntil([&] { return handler->isTickedByCaller(); }));
    EXPECT_TRUE(ticksAndDelivers());

    // Off the desktop the frames stop: the timers tick again.
    view->removeFromDesktop();
    ASSERT_TRUE(shellgui::pumpUntil([&] { return !handler->isTickedByCaller(); }));
    EXPECT_TRUE(ticksAndDelivers());

    glue.setViewComponent(nullptr);
    setGroltEditorFactory(nullptr);
}

TEST(SharedTooltipWindow, OneWindowPerFormatSharedByItsEditors)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    ZvSharedTooltipWindow& vst2 = ZvSharedTooltipWindow::forVst2();
    EXPECT_EQ(vst2.getDelay(), -1);
    vst2.acquire();
    vst2.acquire();
    // Tips start off, with no toolkit window asking for the pointer.
    EXPECT_EQ(vst2.getDelay(), 100000);
    EXPECT_FALSE(vst2.hasToolkitWindow());
    vst2.setEnabled(true);
    EXPECT_EQ(vst2.getDelay(), 0);
    EXPECT_TRUE(vst2.hasToolkitWindow());
    EXPECT_EQ(ZvSharedTooltipWindow::forAax().getDelay(), -1);
    vst2.release();
    EXPECT_EQ(vst2.getDelay(), 0);
    EXPECT_TRUE(vst2.hasToolkitWindow());
    vst2.setEnabled(false);
    EXPECT_EQ(vst2.getDelay(), 100000);
    EXPECT_FALSE(vst2.hasToolkitWindow());
    vst2.setEnabled(true);
    vst2.release();
    EXPECT_EQ(vst2.getDelay(), -1);
    EXPECT_FALSE(vst2.hasToolkitWindow());
    // A new first user starts with tips off again.
    vst2.acquire();
    EXPECT_EQ(vst2.getDelay(), 100000);
    EXPECT_FALSE(vst2.hasToolkitWindow());
    vst2.release();
}
}
