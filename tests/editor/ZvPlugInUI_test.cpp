/*
 * Follows the base editor's traffic in both directions: values and gestures out to the controller
 * and the plug-in, and state coming back to hooks, host and widgets. The fixture puts recorders at
 * each end, and a subclass writes every hook into one list, so a test can compare exact sequences
 * and also see what did not happen. Further tests cover the answers left once the plug-in has
 * gone, the magnification choices, and the background image with its scaled copies in the shared
 * image store.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/ZvPlugInUI.h"
#include "editor/ZvPlugInUIParameterHandler.h"

#include "presets/record/ZvGenericPreset.h"
#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/resources/ZvImageStore.h"

#include <gtest/gtest.h>

using namespace zveditortest;

namespace
{
// The base with every hook recorded; it may refuse values.
class HookedUI : public ZvPlugInUI
{
public:
    using ZvPlugInUI::ZvPlugInUI;
    std::vector<std::string> hooks;
    // When set, WillSetParameterValue answers false, which must stop the value before it reaches
    // host or plug-in.
    bool refuse = false;

    bool WillSetParameterValue(std::uint32_t, double&) override
    {
        hooks.push_back("will");
        return !refuse;
    }
    void DidSetParameterValue(std::uint32_t, double) override { hooks.push_back("did"); }
    void HostAttached(IZvPlugInUIHost*) override { hooks.push_back("attached"); }
    void HostDetached(IZvPlugInUIHost*) override { hooks.push_back("detached"); }
    void HostConnected(IZvPlugInUIHost*) override { hooks.push_back("connected"); }
    void HostDisconnected() override { hooks.push_back("disconnected"); }
    // Sets the image together with its name, because the name is the first part of the key for
    // scaled copies, as in bgtest80x60. The image store is shared by all tests, so each test needs
    // a name of its own.
    void setBackground(const juce::Image& image, const juce::String& name)
    {
        backgroundImage = image;
        backgroundImageName = name;
    }

protected:
    void displayModeChanged(int m) override { hooks.push_back("mode " + std::to_string(m)); }
    void magnificationChanged(int p) override { hooks.push_back("magnification " + std::to_string(p)); }
    void parameterValueChanged(int i, double) override { hooks.push_back("value " + std::to_string(i)); }
    void editBegan(int i) override { hooks.push_back("began " + std::to_string(i)); }
    void editEnded(int i) override { hooks.push_back("ended " + std::to_string(i)); }
    void parametersReloaded() override { hooks.push_back("reloaded"); }
};

// The order of the members matters: notices is built from rig.plugIn, so rig must come first, and
// ui comes last because it points to the controller, the host and the rig.
struct EditorFixture : testing::Test
{
    PlugInRig rig{2};
    RecordingParameterHandler notices{rig.plugIn};
    RecordingController controller;
    RecordingHost host;
    std::unique_ptr<HookedUI> ui;
    int afre = 0;

    void SetUp() override
    {
        rig.environment.addListener(&notices);
        ui = std::make_unique<HookedUI>(rig.plugIn, &rig.environment);
        ui->SetParameterController(&controller);
        afre = rig.plugIn->getParameterIndex(fourCC("afre"));
    }
    void TearDown() override
    {
        // The editor goes while everything it refers to still exists, and the listener is removed
        // before notices is destroyed, so the environment never keeps a pointer to a dead
        // recorder.
        ui.reset();
        rig.environment.removeListener(&notices);
    }
};
} // namespace

TEST_F(EditorFixture, GestureReachesHostAndPlugInOnceEach)
{
    ui->SetParameterValueAsGesture(afre, 220.0);
    EXPECT_EQ(controller.hostCalls(), (std::vector<std::string>{"begin afre", "set afre 220.000000", "end afre"}));
    EXPECT_EQ(countOf(notices.calls, "touched " + std::to_string(afre)), 1);
    EXPECT_EQ(countOf(notices.calls, "released " + std::to_string(afre)), 1);
    EXPECT_EQ(countOf(notices.calls, "changed " + std::to_string(afre)), 1);
    EXPECT_DOUBLE_EQ(rig.plugIn->getParameterValue(afre), 220.0);
    // The editor's handler delivered the plug-in's echo at once (message thread).
    EXPECT_EQ(ui->hooks, (std::vector<std::string>{"began " + std::to_string(afre), "will", "did",
                                                    "ended " + std::to_string(afre)}));
}

TEST_F(EditorFixture, RefusedValueReachesNeitherHostNorPlugIn)
{
    ui->refuse = true;
    const double before = rig.plugIn->getParameterValue(afre);
    ui->SetParameterValue(afre, 300.0);
    EXPECT_EQ(controller.count("set"), 0);
    EXPECT_EQ(countOf(notices.calls, "changed " + std::to_string(afre)), 0);
    EXPECT_DOUBLE_EQ(rig.plugIn->getParameterValue(afre), before);
    // The did hook stays silent too, so it can be relied on to mean that a value was accepted.
    EXPECT_EQ(ui->hooks, (std::vector<std::string>{"will"}));
}

TEST_F(EditorFixture, SetHostCallsItsHooksAndClearsWidgetCaches)
{
    auto* readout = new ZvParameterReadoutWidget();
    ui->addAndMakeVisible(readout);
    readout->setBounds(0, 0, 40, 16);
    readout->UpdatePaintCache(1.0f);
    // The cache has to be valid first, or finding it invalid after SetHost would prove nothing.
    ASSERT_TRUE(readout->IsPaintCacheValid());

    ui->SetHost(&host);
    ui->SetHost(&host);
    // Setting the same host again connects once more but attaches only the first time.
    EXPECT_EQ(ui->hooks, (std::vector<std::string>{"attached", "connected", "connected"}));
    EXPECT_FALSE(readout->IsPaintCacheValid());

    readout->UpdatePaintCache(1.0f);
    ui->hooks.clear();
    ui->SetHost(nullptr);
    EXPECT_EQ(ui->hooks, (std::vector<std::string>{"detached", "disconnected"}));
    EXPECT_TRUE(readout->IsPaintCacheValid()); // detaching touches no widget
    // A JUCE parent does not delete its children; the component leaves the editor in its own
    // destructor.
    delete readout;
}

TEST_F(EditorFixture, ViewStateHooksRunOnlyOnChange)
{
    // A new editor already has display mode 0 and magnification 100, so these two calls change
    // nothing.
    ui->SetDisplayMode(0);
    ui->SetMagnification(100);
    EXPECT_TRUE(ui->hooks.empty());
    ui->SetDisplayMode(2);
    ui->SetMagnification(120);
    EXPECT_EQ(ui->hooks, (std::vector<std::string>{"mode 2", "magnification 120"}));

    ui->SetHost(&host);
    ui->SetHelpEnabled(true);
    // Sends the flag to the host without storing it, which is why GetHelpEnabled still answers
    // true below.
    ui->notifyHostFlag(false);
    EXPECT_TRUE(ui->GetHelpEnabled());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"flag on", "flag off"}));
    ui->SetHost(nullptr);
}

TEST(ZvPlugInUIMagnification, ChoicesAppendAndStop)
{
    PlugInRig rig(1);
    ZvPlugInUI ui(rig.plugIn, &rig.environment);
    EXPECT_FALSE(ui.HasMagnificationChoices());
    ui.setMagnificationChoices(0, 40, 250, 10);
    auto choices = ui.GetMagnificationChoices();
    ASSERT_EQ(choices.size(), 22u);
    EXPECT_EQ(choices.front(), 40);
    EXPECT_EQ(choices.back(), 250);
    ui.setMagnificationChoices(0, 40, 250, 10);
    // A repeated call adds to the list instead of replacing it: 40 to 250 in steps of 10 is 22
    // values, twice that is 44.
    EXPECT_EQ(ui.GetMagnificationChoices().size(), 44u);

    struct Case
    {
        int first, last, step;
        std::vector<int> appended;
    };
    // The last value is a limit and need not be hit: from 100 by 10 the list ends at 120, as 130
    // lies above 125. A step of 0 or less appends nothing, where a simple loop would never end,
    // and so does a range that runs downwards. The number of display modes is taken over in every
    // case.
    for (const Case& c : {Case{100, 125, 10, {100, 110, 120}}, Case{100, 200, 0, {}}, Case{100, 200, -5, {}},
                          Case{200, 100, 10, {}}})
    {
        ZvPlugInUI other(rig.plugIn, &rig.environment);
        other.setMagnificationChoices(3, c.first, c.last, c.step);
        EXPECT_EQ(other.GetMagnificationChoices(), c.appended) << c.first << " " << c.last << " " << c.step;
        EXPECT_EQ(other.GetNumDisplayModes(), 3);
    }
}

TEST_F(EditorFixture, WithoutPlugInTheNeutralAnswersAndOnlyHostNotices)
{
    ui->SetHost(&host);
    ui->PlugInGoingAway();
    EXPECT_EQ(ui->GetPlugIn(), nullptr);
    EXPECT_EQ(ui->GetParameterIndex(fourCC("afre")), -1);
    EXPECT_EQ(ui->GetParameterId(1), 0xFFFFFFFFu);
    EXPECT_FALSE(ui->IsBypassed());
    EXPECT_EQ(ui->CreateSnapshot(), nullptr);
    // Filled with other values beforehand, so the comparison shows that the call resets the
    // locator and does not just leave it alone.
    SettingLocator locator{1, 2, true, 0};
    ui->GetCurrentPresetLocator(locator);
    EXPECT_EQ(locator, SettingLocator{});

    ui->RefreshAllParameters();
    ui->ApplySnapshot(nullptr);
    EXPECT_TRUE(host.calls.empty());
    ui->ApplyPreset(ZvGenericPreset{});
    ui->SetSnapshotBlend(0.5);
    // One notice comes from ApplyPreset and one from SetSnapshotBlend. The index -1 stands for all
    // parameters, and its value of 0 carries no information.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"changed -1 0.000", "changed -1 0.000"}));
    // The last hook is still the one from SetHost, so without a plug-in the preset does not report
    // parametersReloaded.
    EXPECT_TRUE(ui->hooks.empty() || ui->hooks.back() == "connected");
    ui->SetHost(nullptr);
}

TEST_F(EditorFixture, PresetAndRefreshWithPlugIn)
{
    ui->SetHost(&host);
    ui->ApplyPreset(rig.plugIn->getDefaultPreset());
    ASSERT_FALSE(host.calls.empty());
    // Only the last call is checked, because the preset may send notices for single parameters
    // before the closing one for all.
    EXPECT_EQ(host.calls.back(), "changed -1 0.000");
    EXPECT_EQ(countOf(ui->hooks, "reloaded"), 1);

    host.calls.clear();
    ui->RefreshAllParameters();
    // One notice for each of the 16 parameters, in index order, which is what makes the lookup by
    // afre below valid.
    ASSERT_EQ(host.calls.size(), 16u);
    EXPECT_EQ(host.calls[static_cast<size_t>(afre)], "changed " + std::to_string(afre) + " 100.000");
    ui->SetHost(nullptr);
}

TEST_F(EditorFixture, CloseWithAHostLeavesTheDecisionToIt)
{
    host.editor = ui.get();
    ui->SetHost(&host);
    ui->Close();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"remove"}));
    // The editor still exists after Close and can be asked; it has merely lost its host.
    EXPECT_EQ(ui->GetHost(), nullptr);
}

TEST_F(EditorFixture, WidgetsCacheUnderTheirEditor)
{
    juce::Component outer;
    outer.addAndMakeVisible(*ui);
    juce::Component panel;
    ui->addAndMakeVisible(panel);
    ZvParameterReadoutWidget inside, loose;
    panel.addAndMakeVisible(inside);
    outer.addAndMakeVisible(loose);
    // The search for the root stops at the editor even though the editor has a parent. A widget
    // outside any editor gets the topmost component instead.
    EXPECT_EQ(ZvWidgetSettings::paintRoot()(&inside), ui.get());
    EXPECT_EQ(ZvWidgetSettings::paintRoot()(&loose), &outer);
    // The parents own none of these, and ui outlives the local components, so the links are cut
    // before the locals go.
    outer.removeAllChildren();
    panel.removeAllChildren();
    ui->removeAllChildren();
}

TEST_F(EditorFixture, BackgroundOfThePhysicalSizeIsDrawnAsItIs)
{
    ui->setSize(40, 30);
    juce::Image background(juce::Image::RGB, 40, 30, true);
    background.clear(background.getBounds(), juce::Colours::red);
    ui->setBackground(background, "bgtest");
    // Looked up before painting, so that an entry left by another test could not be mistaken for
    // one made here.
    const auto cachedBefore = ZvImageStore::instance().findScaled("bgtest40x30");
    juce::Image canvas(juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g(canvas);
        ui->paintEntireComponent(g, false);
    }
    EXPECT_EQ(canvas.getPixelAt(20, 15), juce::Colours::red);
    EXPECT_FALSE(ZvImageStore::instance().findScaled("bgtest40x30").isValid());
    EXPECT_FALSE(cachedBefore.isValid());

    // At twice the pixels a scaled copy is made once and kept in the image store.
    juce::Image big(juce::Image::ARGB, 80, 60, true);
    {
        juce::Graphics g(big);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        ui->paintEntireComponent(g, false);
    }
    EXPECT_TRUE(ZvImageStore::instance().findScaled("bgtest80x60").isValid());
    // The point 70, 50 lies outside 40 by 30, so it is red only if the background was really
    // enlarged.
    EXPECT_EQ(big.getPixelAt(70, 50), juce::Colours::red);
}

TEST_F(EditorFixture, BackgroundUnderAPartialClipHasThePixelsOfTheWholePaint)
{
    ui->setSize(40, 30);
    juce::Image background(juce::Image::RGB, 40, 30, true);
    // Neighbouring pixels differ, so a copy that is shifted or scaled from the wrong origin under
    // the clip shows up. The conversion to uint8 wraps around, which is fine for a mere pattern.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            background.setPixelAt(x, y, juce::Colour(juce::uint8(x * 37 + y * 11), juce::uint8(x * y * 5), juce::uint8(y * 29)));
    ui->setBackground(background, "bgclip");
    juce::RectangleList<int> clip(juce::Rectangle<int>(3, 5, 13, 9));
    clip.add(juce::Rectangle<int>(21, 2, 7, 25));
    for (const float scale : { 1.0f, 1.5f, 2.0f })
    {
        const int w = int(40 * scale), h = int(30 * scale);
        const auto paint = [&](bool clipped) {
            juce::Image canvas(juce::Image::ARGB, w, h, true);
            juce::Graphics g(canvas);
            // The transform comes before the clip, so the clip is given in editor coordinates and
            // scales with the picture.
            g.addTransform(juce::AffineTransform::scale(scale));
            if (clipped)
                g.reduceClipRegion(clip);
            ui->paintEntireComponent(g, false);
            return canvas;
        };
        const juce::Image whole = paint(false), part = paint(true);
        // The two clip rectangles do not overlap and cover 13 * 9 + 7 * 25 = 292 pixels, which
        // makes 657 at scale 1.5. That is a lower bound, because at 1.5 an edge can fall inside a
        // pixel, as with 3 * 1.5 = 4.5.
        int inside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const juce::Colour p = part.getPixelAt(x, y);
                // The canvas starts out clear and the background is opaque, so a transparent pixel
                // is one the clip kept out.
                if (p.isTransparent())
                    continue;
                ++inside;
                ASSERT_EQ(p, whole.getPixelAt(x, y)) << scale << " at " << x << ", " << y;
            }
        // Every pixel of the clip is painted.
        EXPECT_GE(inside, int((13 * 9 + 7 * 25) * scale * scale)) << scale;
    }
}

TEST_F(EditorFixture, BaseColourIsTheEditorsOwnOrAnAncestors)
{
    // This editor has no parent and was given no colour, so the answer is fully transparent black.
    EXPECT_EQ(ui->GetBaseColor(), juce::Colour(0x00000000));
}
