/*
 * Paints small pane-layout buttons and reads single pixels to see which parts are filled in each
 * state. Each button is a child of a white colour source, and the alpha of its picture tells
 * background, fill and outline apart. States are set directly for the painting checks, and one
 * test also clicks, to follow the step to the controller and back into the picture.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/buttons/ZvPaneButtons.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zvwidgettest;
using testing::ElementsAre;

namespace
{
// A white backdrop, so that the pictures are drawn in black.
class Light : public juce::Component, public ZvColorSource
{
public:
    juce::Colour GetBaseColor() override { return juce::Colours::white; }
};

// The alpha of the picture along a row, at the given x positions.
std::vector<int> alphas(juce::Component& c, int y, std::initializer_list<int> xs)
{
    const auto image = paintToImage(c);
    std::vector<int> out;
    for (const int x : xs)
        out.push_back(image.getPixelAt(x, y).getAlpha());
    return out;
}

// Alphas are the opacity times 255, rounded: 0.15 gives 38, 0.45 gives 115 and 0.6 gives 153.
constexpr int kBackground = 38; // 0.15
constexpr int kFill = 115;      // 0.45
constexpr int kLine = 153;      // 0.6
// The fill painted over the background: 115 + 38 * (1 - 0.45) is about 136.
constexpr int kFillOverBackground = 136;
} // namespace

TEST(Zv3PaneButton_SML, DrawsInTheSquareWithIntegerThirds)
{
    Light light;
    Zv3PaneButton_SML button;
    light.addAndMakeVisible(button);
    button.setBounds(0, 0, 30, 20); // s = 20, m = 13, small = 6
    EXPECT_EQ(button.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    button.SetValue(1, 0, false);
    // Row 15: inside the square below the medium square; x 12 is the medium square's right line.
    EXPECT_THAT(alphas(button, 10, {3, 12, 15, 19, 25}),
                testing::ElementsAre(testing::Ge(kFillOverBackground - 4), testing::Ge(kLine), kBackground, testing::Ge(kLine), 0));
    button.SetValue(0, 0, false);
    // State 0 fills the small square, whose last column is x 5 because 20 / 3 is cut to 6.
    EXPECT_THAT(alphas(button, 3, {3, 5, 8}),
                testing::ElementsAre(testing::Ge(kFillOverBackground - 4), testing::Ge(kLine), kBackground));
}

TEST(Zv2PaneButton, ClickReturnsTheWholeSquareToTheLeftHalf)
{
    RecordingController controller;
    Light light;
    Zv2PaneButton button;
    light.addAndMakeVisible(button);
    button.setBounds(0, 0, 20, 20);
    button.SetParameterController(&controller);
    button.SetParameterID(0, fourCC("pane"));
    // Set without reaching the controller, so the values recorded below come from the click alone.
    button.SetValue(1, 0, false);
    EXPECT_GT(alphas(button, 10, {15})[0], kBackground);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    button.mouseDown(mouseAt(button, {5, 5}, left));
    button.mouseUp(mouseAt(button, {5, 5}, left));
    // State 1 is the last of the two, so the click steps round to 0: x 15 falls back to the
    // background and the left half at x 5 is now the filled one.
    EXPECT_THAT(controller.values, ElementsAre(0.0));
    EXPECT_EQ(alphas(button, 10, {15})[0], kBackground);
    EXPECT_GT(alphas(button, 10, {5})[0], kBackground);
}

TEST(Zv3PaneButton, ThreeStatesWithoutBackground)
{
    Light light;
    Zv3PaneButton button;
    light.addAndMakeVisible(button);
    button.setBounds(0, 0, 20, 20);
    EXPECT_EQ(button.GetStateCount(), 3);
    struct Case { int state; std::vector<int> expected; };
    // Probes: the quarter, right of it in the top half, the bottom half.
    for (const auto& c : {Case{0, {kFill, 0, 0}}, Case{1, {kFill, kFill, 0}}, Case{2, {kFill, kFill, kFill}}})
    {
        button.SetValue(c.state, 0, false);
        // The first two expected values belong to row 5, the third to row 15.
        EXPECT_EQ(alphas(button, 5, {5, 15}), std::vector<int>(c.expected.begin(), c.expected.begin() + 2)) << c.state;
        EXPECT_EQ(alphas(button, 15, {5})[0], c.expected[2]) << c.state;
    }
}
