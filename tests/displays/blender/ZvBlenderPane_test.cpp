#include "../WidgetTestSupport.h"

#include "displays/blender/ZvBlenderPane.h"

#include "tests/core/product/GroltPlugInRig.h"
#include "widgets/style/ZvUIStyle.h"

#include <cmath>

using namespace displaytest;

namespace
{
// Lives outside the proxy so that a test can still read the events, and see the deletion, after
// the pane has destroyed the proxy.
struct ProxyLog
{
    std::vector<std::string> events;
    double value = 0.5;
    std::function<void(double)> callback;
    bool deleted = false;
};

class FakeProxy : public BlenderParameterProxy
{
public:
    explicit FakeProxy(ProxyLog& l) : log(l) {}
    ~FakeProxy() override { log.deleted = true; }
    double getValue() override { return log.value; }
    void setValue(double v) override
    {
        // The callback is not called from here; a test plays the outside change by setting the
        // value and calling the callback itself.
        log.value = v;
        log.events.push_back("set " + juce::String(v, 2).toStdString());
    }
    void beginGesture() override { log.events.push_back("begin"); }
    void endGesture() override { log.events.push_back("end"); }
    void setValueChangedCallback(std::function<void(double)> c) override { log.callback = std::move(c); }
    ProxyLog& log;
};

// The header's proxy over a plug-in without an editor: the blend parameter, one undo group per gesture.
class PlugInBlendProxy : public BlenderParameterProxy
{
public:
    explicit PlugInBlendProxy(IVekPlugIn& p) : plugIn(p), blendIndex(p.getParameterIndex(0x6162426c)) {} // 'abBl'
    double getValue() override { return plugIn.getSnapshotBlend(0); }
    void setValue(double v) override { plugIn.setParameterValue(blendIndex, v); }
    void beginGesture() override
    {
        // The undo group encloses the parameter edit, so endGesture closes the two in reverse
        // order. Everything set in between falls into one undo step.
        plugIn.beginUndoGroup();
        plugIn.beginParameterEdit(blendIndex);
    }
    void endGesture() override
    {
        plugIn.endParameterEdit(blendIndex);
        plugIn.endUndoGroup();
    }
    // The callback is dropped, so a pane on this proxy hears of no changes but its own.
    void setValueChangedCallback(std::function<void(double)>) override {}

private:
    IVekPlugIn& plugIn;
    int blendIndex;
};

// Presses at the first value, moves in four equal steps and releases at the second. Each move
// carries the press point, and the fourth lands exactly on the target.
void drag(ZvBlendFader& fader, double from, double to)
{
    const float x0 = fader.xOf(from), x1 = fader.xOf(to);
    fader.mouseDown(mouseAt(fader, x0, 8));
    for (int i = 1; i <= 4; ++i)
        fader.mouseDrag(mouseAt(fader, x0 + (x1 - x0) * float(i) / 4, 8, {}, { x0, 8 }));
    fader.mouseUp(mouseAt(fader, x1, 8));
}
}

using ZvBlenderPaneTest = GuiTest;

TEST_F(ZvBlenderPaneTest, ControlsMirrorTheProxyWithoutEcho)
{
    ProxyLog log;
    ZvBlenderPane pane(std::make_unique<FakeProxy>(log));
    EXPECT_DOUBLE_EQ(pane.getFader().GetCurrentValue(0), 0.5);
    EXPECT_EQ(pane.getReadout().GetValueText(0), "50.00");
    // The row below spans the same width as the readout: labels of 16 at both ends, gaps of 8 and
    // a fader of 170 make 218.
    EXPECT_EQ(pane.getReadout().getBounds(), juce::Rectangle<int>(16, 16, 218, 32));
    EXPECT_EQ(pane.getLabelA().getBounds(), juce::Rectangle<int>(16, 56, 16, 16));
    EXPECT_EQ(pane.getFader().getBounds(), juce::Rectangle<int>(40, 56, 170, 16));
    EXPECT_EQ(pane.getLabelB().getBounds(), juce::Rectangle<int>(218, 56, 16, 16));

    log.value = 0.7; // an outside change (host automation)
    log.callback(0.7);
    EXPECT_DOUBLE_EQ(pane.getFader().GetCurrentValue(0), 0.7);
    EXPECT_EQ(pane.getReadout().GetValueText(0), "70.00");
    // The controls followed the new value without sending it back; an echo would appear here as a
    // set event.
    EXPECT_TRUE(log.events.empty());

    // Typed text is a percentage, so 25 is stored as 0.25. The refused nan leaves no event, so the
    // log holds a single set.
    EXPECT_TRUE(pane.getReadout().SetValueFromTyped("25"));
    EXPECT_FALSE(pane.getReadout().SetValueFromTyped("nan"));
    EXPECT_EQ(log.events, (std::vector<std::string>{ "set 0.25" }));
    EXPECT_DOUBLE_EQ(pane.getFader().GetCurrentValue(0), 0.25);

    log.events.clear();
    drag(pane.getFader(), 0.2, 0.8);
    ASSERT_GE(log.events.size(), 3u);
    EXPECT_EQ(log.events.front(), "begin");
    EXPECT_EQ(log.events.back(), "end");
    // One gesture covers the whole drag, however many values it sends.
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "begin"), 1);
    EXPECT_NEAR(log.value, 0.8, 1e-6);
    EXPECT_EQ(pane.getReadout().GetValueText(0), "80.00");

    // The precision of the editor's readouts: two decimals, one from 100 on.
    for (const auto& [blend, text] : std::vector<std::pair<double, const char*>>{
             { 0.86875, "86.88" }, { 1.0, "100.0" }, { 0.0, "0.00" }, { 0.123456, "12.35" } })
    {
        log.value = blend;
        log.callback(blend);
        EXPECT_EQ(pane.getReadout().GetValueText(0), text) << blend;
    }
}

TEST_F(ZvBlenderPaneTest, ColourIndexAndGesturesSurviveOverlappingPanes)
{
    // The shared colour index is global, so it is set to a known start before the first pane takes
    // colour 1.
    styleColourIndex() = 0;
    ProxyLog a, b;
    auto first = std::make_unique<ZvBlenderPane>(std::make_unique<FakeProxy>(a));
    EXPECT_EQ(styleColourIndex(), 1);
    auto second = std::make_unique<ZvBlenderPane>(std::make_unique<FakeProxy>(b));
    EXPECT_EQ(first->GetBaseColor(), getSharedUIStyle().getColour(1));
    first.reset(); // closed in opening order
    // The second pane is still open, so closing the first must not put the index back to 0; that
    // happens when the last one closes.
    EXPECT_EQ(styleColourIndex(), 1);
    EXPECT_TRUE(a.deleted);

    // Dismissed during a drag: the gesture is ended before the proxy goes.
    second->getFader().mouseDown(mouseAt(second->getFader(), 40, 8));
    EXPECT_TRUE(second->isGestureOpen());
    second.reset();
    EXPECT_EQ(styleColourIndex(), 0);
    EXPECT_EQ(b.events.front(), "begin");
    EXPECT_EQ(b.events.back(), "end");
    EXPECT_TRUE(b.deleted);
}

TEST_F(ZvBlenderPaneTest, DismissalKeys)
{
    ProxyLog log;
    ZvBlenderPane pane(std::make_unique<FakeProxy>(log));
    for (const juce::KeyPress& key : { juce::KeyPress(juce::KeyPress::returnKey), juce::KeyPress(juce::KeyPress::escapeKey),
                                       juce::KeyPress('.', juce::ModifierKeys::ctrlModifier, 0) })
        EXPECT_TRUE(pane.keyPressed(key, &pane));
    EXPECT_FALSE(pane.keyPressed(juce::KeyPress('a'), &pane));
    // A plain full stop is left for others; only together with Ctrl does it count as a dismissal.
    EXPECT_FALSE(pane.keyPressed(juce::KeyPress('.'), &pane));
}

TEST_F(ZvBlenderPaneTest, MovesEveryBlendedParameterOfARealPlugInInOneUndoStep)
{
    grolttest::PlugInRig rig(2);
    ASSERT_NE(rig.plugIn, nullptr);
    ZvGrolt_PlugIn& p = *rig.plugIn;
    const std::uint32_t ids[] = { fourCC("afre"), fourCC("sfre"), fourCC("mgan"), fourCC("dafr"),
                                  fourCC("attk"), fourCC("prls"), fourCC("wetd"), fourCC("gain") };
    const double a[] = { 60, 40, -12, 80, 5, 100, 20, -6 }, b[] = { 200, 120, 0, 300, 50, 500, 90, 3 };
    for (int i = 0; i < 8; ++i)
        rig.setById(ids[i], a[i]);
    // After these selections slot 0 holds list a and slot 1 list b, and blending runs between the
    // two.
    p.selectSnapshot(0, 2);
    p.selectSnapshot(-1, 0);
    for (int i = 0; i < 8; ++i)
        rig.setById(ids[i], b[i]);
    p.selectSnapshot(1, 2);
    ASSERT_TRUE(p.isSnapshotPopulated(0) && p.isSnapshotPopulated(1));

    std::vector<double> na, nb;
    for (int i = 0; i < 8; ++i)
    {
        const int index = p.getParameterIndex(ids[i]);
        // Both ends are kept in normalized form because the blend is linear there and not in the
        // parameters' own units. With ends of 0.2 and 0.7, a blend of 0.8 gives 0.2 + 0.5 * 0.8 =
        // 0.6.
        na.push_back(p.valueToNormalized(index, a[i]));
        nb.push_back(p.valueToNormalized(index, b[i]));
    }
    const int undoBefore = p.getUndoCount();
    {
        ZvBlenderPane pane(std::make_unique<PlugInBlendProxy>(p));
        drag(pane.getFader(), 0.2, 0.8);
        // All the moves of the drag, for all eight parameters, add one step.
        EXPECT_EQ(p.getUndoCount(), undoBefore + 1);
        // While blended, neither slot 0 nor slot 1 is the active snapshot.
        EXPECT_EQ(p.getActiveSnapshot(), -2);
        for (int i = 0; i < 8; ++i)
        {
            const int index = p.getParameterIndex(ids[i]);
            EXPECT_NEAR(p.valueToNormalized(index, p.getParameterValue(index)), na[i] + (nb[i] - na[i]) * 0.8, 1e-4)
                << i;
        }
        drag(pane.getFader(), 0.8, 0.3);
        EXPECT_EQ(p.getUndoCount(), undoBefore + 2);
    }
    // Takes back only the second drag, from 0.8 to 0.3, so the gain must be where the first drag
    // left it.
    p.undo();
    const int gain = p.getParameterIndex(fourCC("gain"));
    EXPECT_NEAR(p.valueToNormalized(gain, p.getParameterValue(gain)), na[7] + (nb[7] - na[7]) * 0.8, 1e-4);
}
