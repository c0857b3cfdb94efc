/*
 * Drives a four-cell menu grid with mouse, key and paint calls, then checks the icons and the
 * fallback text of a filter-type selector. The fixture ties the grid to a recording controller and
 * a state-change handler, so one input can be followed to the values it sends and to the gesture
 * opened and closed around them. Events go straight into the widget's methods, and painting goes
 * into an image whose pixels are read back.
 */
#include "tests/widgets/menus/MenuTree.h"

#include "widgets/menus/ZvEqFilterTypeSelectorWidget.h"
#include "widgets/menus/ZvFlatMenuGridWidget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zvwidgettest;
using testing::ElementsAre;

namespace
{
constexpr auto kGrid = fourCC("grid");

struct Grid
{
    // Declared before the grid, which is given its address: members are destroyed in reverse
    // order, so the controller outlives the grid.
    RecordingController controller;
    ZvFlatMenuGridWidget grid;
    std::vector<bool> stateChanges;
    Grid()
    {
        grid.SetParameterController(&controller);
        grid.SetParameterID(0, kGrid);
        grid.SetMenuItems(juce::StringArray{"A", "B", "C", "D"});
        grid.setBounds(0, 0, 40, 40); // cells of 10 pixels
        grid.SetStateChangedHandler([this](ZvTrackedMultistateButtonWidget*, bool c) { stateChanges.push_back(c); });
    }
};
} // namespace

TEST(ZvFlatMenuGridWidget, DragSweepsTheCellsAndStopsAtTheEdges)
{
    Grid g;
    EXPECT_TRUE(g.grid.getWantsKeyboardFocus());
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    g.grid.mouseDown(mouseAt(g.grid, {5, 15}, left));
    // y / 10 gives the cell: the press at 15 picks 1, then 25 gives 2 and 39.9 gives 3. 75 and 400
    // lie below the last cell and stay at 3, 12 goes back to 1, -3 gives 0 and -300 stays there. A
    // move that ends on the current cell sends no value, so seven moves add four values to that of
    // the press.
    for (const float y : {25.0f, 39.9f, 75.0f, 400.0f, 12.0f, -3.0f, -300.0f})
        g.grid.mouseDrag(mouseAt(g.grid, {5, y}, left, 0, 0, {5, 15}));
    g.grid.mouseUp(mouseAt(g.grid, {5, -300}, left, 0, 0, {5, 15}));
    // Beyond the edges the selection holds at the first or last cell instead of wrapping.
    EXPECT_THAT(g.controller.values, ElementsAre(1.0, 2.0, 3.0, 1.0, 0.0));
    // The whole sweep is one gesture, and the state handler is called once for it, not once per
    // cell.
    EXPECT_EQ(g.controller.count("begin"), 1);
    EXPECT_EQ(g.controller.count("end"), 1);
    EXPECT_THAT(g.stateChanges, ElementsAre(true));
}

TEST(ZvFlatMenuGridWidget, KeysWrapOnceAndReachTheParent)
{
    Grid g;
    struct Case { int key; int state; };
    // The rows form a chain that starts at state 0, so their order matters: up wraps to 3, down
    // wraps back to 0, left and right do the same, a second right gives 1 and home returns to 0.
    const Case keys[] = {{juce::KeyPress::upKey, 3},   {juce::KeyPress::downKey, 0}, {juce::KeyPress::leftKey, 3},
                         {juce::KeyPress::rightKey, 0}, {juce::KeyPress::rightKey, 1}, {juce::KeyPress::homeKey, 0}};
    for (const auto& k : keys)
    {
        // False although the key has changed the state: JUCE offers a key that is not consumed to
        // the parent component next.
        EXPECT_FALSE(g.grid.keyPressed(juce::KeyPress(k.key)));
        EXPECT_EQ(g.grid.GetState(), k.state) << k.key;
    }
    EXPECT_FALSE(g.grid.keyPressed(juce::KeyPress('x')));
    // One gesture for each of the six table rows; 'x' opens none.
    EXPECT_EQ(g.controller.count("begin"), 6);
    EXPECT_EQ(g.controller.count("end"), 6);
}

TEST(ZvFlatMenuGridWidget, PaintsTheSelectedCell)
{
    Grid g;
    g.grid.SetValue(2, 0, false);
    const auto image = paintToImage(g.grid);
    // Rows are 10 pixels high, so y 24 falls in cell 2 (20 to 30) and y 14 in cell 1 (10 to 20).
    EXPECT_EQ(image.getPixelAt(4, 24), juce::Colour(37, 127, 193));  // cell 2, inside its rounded face
    EXPECT_NE(image.getPixelAt(4, 14), juce::Colour(37, 127, 193));  // cell 1
}

TEST(ZvEqFilterTypeSelectorWidget, IconsForSixShapesElseRiaa)
{
    ZvEqFilterTypeSelectorWidget selector;
    selector.SetMenuItems(juce::StringArray{"Bell", "Low shelf", "High shelf", "Low-pass", "High-pass", "Band-pass", "RIAA"});
    selector.setBounds(0, 0, 130, 54);
    for (int i = 0; i < ZvEqFilterTypeSelectorWidget::kNumIcons; ++i)
    {
        const auto icon = ZvEqFilterTypeSelectorWidget::getIcon(i);
        EXPECT_EQ(icon.getWidth(), 119);
        EXPECT_EQ(icon.getHeight(), 44);
    }
    // Index 6 is the seventh entry, one past the six icons. The invalid image marks it as an entry
    // without a picture.
    EXPECT_FALSE(ZvEqFilterTypeSelectorWidget::getIcon(6).isValid());

    // Where the band-pass icon shows nothing (its falling right side), "RIAA" has no green either; the text
    // at the centre is green at alpha 176 over black.
    auto greenAt = [&](int state) {
        selector.SetValue(state, 0, false);
        const auto image = paintToImage(selector, 1.0f, juce::Colours::black);
        int green = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt(x, y);
                green += c.getGreen() > 100 && c.getRed() < 60 ? 1 : 0;
            }
        return green;
    };
    const int riaa = greenAt(6);
    const int bell = greenAt(0);
    EXPECT_GT(riaa, 0);
    EXPECT_GT(bell, 0);
    EXPECT_NE(riaa, bell);
    selector.SetValue(6, 0, false);
    EXPECT_EQ(selector.getItemText(selector.GetState()), "RIAA");
}
