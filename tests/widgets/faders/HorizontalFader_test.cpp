/*
 * Drives a horizontal fader that is bound to three parameters and records what reaches the host.
 * Clicks with a modifier switch one of two states, plain drags change the position, and switching
 * the toggles off turns Ctrl into a fine drag. The first test keeps one fader through a sequence
 * of steps, so each expectation builds on the states left by the step before. Colours and drawing
 * bounds are derived from the fader's state and size.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/faders/ZvHorizontalFaderWidget.h"
#include "widgets/style/ZvUIStyle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zvwidgettest;
using testing::ElementsAre;

namespace
{
constexpr auto kLevel = fourCC("levl");
constexpr auto kMute = fourCC("mute");
constexpr auto kSolo = fourCC("solo");

struct BoundFader
{
    RecordingController controller;
    ZvHorizontalFaderWidget fader;
    BoundFader()
    {
        fader.setBounds(0, 0, 100, 20);
        fader.SetValueCurve(0);
        fader.SetPosition(0.5, false);
        fader.SetParameterID(0, kLevel);
        fader.SetParameterID(1, kMute);
        fader.SetParameterID(2, kSolo);
        fader.SetParameterController(&controller);
        // Binding the fader may already have made calls, so the record is emptied to leave just
        // those of the test.
        controller.calls.clear();
    }
    // Unbinds while the fader and the controller both still exist.
    ~BoundFader() { fader.SetParameterController(nullptr); }
    // The drag of 20 pixels between press and release is deliberate: a toggle click that also
    // dragged would move the position away from 0.5.
    void click(juce::ModifierKeys mods)
    {
        fader.mouseDown(mouseAt(fader, {50, 10}, mods));
        fader.mouseDrag(mouseAt(fader, {70, 10}, mods, 0, 0, {50, 10}));
        fader.mouseUp(mouseAt(fader, {70, 10}, mods, 0, 0, {50, 10}));
    }
};
} // namespace

TEST(ZvHorizontalFaderWidget, ModifierClicksToggleTheTwoStatesWithoutDragging)
{
    const auto ctrlAlt = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
    // The states carry over from row to row: first on, second on, first off, second off. Row three
    // is yellow because the second state is still on by then.
    const struct
    {
        juce::ModifierKeys mods;
        const char* sent;
        juce::Colour colour;
    } steps[] = {{ctrlAlt, "set mute 1.000000", juce::Colour(0, 0, 255)},
                 {ctrl, "set solo 1.000000", juce::Colour(0, 0, 255)}, // state 1 wins the colour
                 {ctrlAlt, "set mute 0.000000", juce::Colour(255, 255, 0)},
                 {ctrl, "set solo 0.000000", getSharedUIStyle().getColour(7)}};
    BoundFader b;
    for (const auto& s : steps)
    {
        // Emptied for each step, so the check below sees the calls of one click.
        b.controller.calls.clear();
        b.click(s.mods);
        // Exactly one value is sent, with no begin or end of a gesture around it.
        EXPECT_THAT(b.controller.hostCalls(), ElementsAre(s.sent));
        EXPECT_EQ(b.fader.BarColour(), s.colour) << s.sent;
        EXPECT_FLOAT_EQ(b.fader.GetPosition(), 0.5f);
    }
    // The bar is painted in the state colour.
    b.click(ctrlAlt);
    const auto image = paintToImage(b.fader);
    // The point lies left of the middle, inside the filled part at position 0.5. Channels are
    // compared instead of an exact colour, so shading of the bar does not matter.
    const auto fill = image.getPixelAt(10, 10);
    EXPECT_GT(fill.getBlue(), fill.getRed());
    EXPECT_GT(fill.getBlue(), fill.getGreen());

    // Without the toggles Ctrl is a fine drag.
    b.fader.SetModifierToggles(false);
    b.controller.calls.clear();
    b.click(ctrl);
    // The same 20 pixels now count 0.001 each, so the fader moves from 0.5 to 0.52.
    EXPECT_NEAR(b.fader.GetPosition(), 0.5 + 20 * 0.001, 1e-6);
    EXPECT_EQ(b.controller.count("begin"), 1);
    EXPECT_EQ(b.controller.count("end"), 1);
}

TEST(ZvHorizontalFaderWidget, DragsAndEditorBox)
{
    BoundFader b;
    b.fader.mouseDown(mouseAt(b.fader, {50, 10}));
    // Moves 10 to the right and 5 up. Both directions raise the value, so 15 pixels at 0.004 each
    // add 0.06.
    b.fader.mouseDrag(mouseAt(b.fader, {60, 5}, {}, 0, 0, {50, 10}));
    EXPECT_NEAR(b.fader.GetPosition(), 0.5 + 15 * 0.004, 1e-6);
    // A toggle click while a drag is open closes the drag's gesture first.
    b.fader.mouseDown(mouseAt(b.fader, {50, 10}, juce::ModifierKeys::ctrlModifier));
    b.fader.mouseUp(mouseAt(b.fader, {50, 10}, juce::ModifierKeys::ctrlModifier));
    // One begin and one end in total: the drag was closed, and neither the toggle nor the release
    // opened or closed another gesture.
    EXPECT_EQ(b.controller.count("begin"), 1);
    EXPECT_EQ(b.controller.count("end"), 1);

    // The area is centred on the fader, twice as wide as the fader and as high as the fader is
    // wide: 200 by 100 around (50, 10).
    EXPECT_EQ(b.fader.GetDrawingBounds(0), juce::Rectangle<int>(50 - 100, 10 - 50, 200, 100));
    b.fader.setBounds(0, 0, 31, 9);
    // Halves are cut to whole pixels: the centre of 31 by 9 is (15, 4), and the top lies at 4 - 15
    // = -11.
    EXPECT_EQ(b.fader.GetDrawingBounds(0), juce::Rectangle<int>(15 - 31, 4 - 15, 62, 31));
    // Flat style: white, or the slot-state colour; an empty fader paints nothing.
    b.fader.SetFlatStyle(true);
    EXPECT_EQ(b.fader.BarColour(), juce::Colours::white);
    b.fader.SetParameterState(0, true, 3);
    EXPECT_EQ(b.fader.BarColour(), ZvParameterControlWidget::stateColour(3));
    b.fader.setBounds(0, 0, 0, 0);
    // One cleared pixel is enough to show whether paint drew anything for an empty area.
    juce::Image one(juce::Image::ARGB, 1, 1, true);
    juce::Graphics g(one);
    b.fader.paint(g);
    EXPECT_EQ(one.getPixelAt(0, 0).getAlpha(), 0);
}
