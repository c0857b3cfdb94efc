/*
 * Checks which controls the generic editor builds, where it puts them and when it lets the plug-in
 * change what they show. Each test builds the editor on a plug-in and calls Initialize before it
 * looks at the controls. The expected positions follow from one grid: cells of 64 by 70, a pitch
 * of 69 across and 82 down, a margin of 10 and a last row that is centred.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/ZvPlugInGenericUI.h"

#include "widgets/buttons/ZvGraphicToggleButton.h"
#include "widgets/knobs/ZvKnobStripWidget.h"
#include "widgets/menus/ZvFlatPopupMenuWidget.h"

#include <gtest/gtest.h>

using namespace zveditortest;

namespace
{
// The product plug-in with another column count for the grid.
class ColumnsPlugIn : public ZvGrolt_PlugIn
{
public:
    ColumnsPlugIn(IVekPlugInType* type, IVekPlugInEnvironment* environment, int columns)
        : ZvGrolt_PlugIn(type, nullptr, environment), columns(columns)
    {
    }
    // The editor takes its column count from here, so the override reshapes the grid while the
    // parameters stay the same.
    int getGenericUIColumns() const override { return columns; }
    int columns;
};

// Adds half of a 64 by 70 cell to the top left corner, so the result is the middle only for a
// control of that size.
juce::Point<int> centre(ZvWidget* w) { return {w->getX() + 32, w->getY() + 35}; }
} // namespace

TEST(ZvPlugInGenericUI, ProductGridOfOneColumn)
{
    PlugInRig rig(2);
    ZvPlugInGenericUI ui(rig.plugIn, &rig.environment);
    ASSERT_TRUE(ui.Initialize());
    EXPECT_EQ(rig.plugIn->getNumParameters(), 16);
    EXPECT_EQ(ui.getNumChildComponents(), 14);
    EXPECT_TRUE(ui.getControls(rig.plugIn->getParameterIndex(fourCC("mbyp"))).empty());
    EXPECT_TRUE(ui.getControls(rig.plugIn->getParameterIndex(fourCC("abBl"))).empty());
    // One column: half 125, every row starts at 125 - 32 = 93.
    auto* first = ui.getControls(rig.plugIn->getParameterIndex(fourCC("afre"))).at(0);
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(93, 10, 64, 70));
    auto* last = ui.getControls(rig.plugIn->getParameterIndex(fourCC("gain"))).at(0);
    EXPECT_EQ(centre(last), juce::Point<int>(125, 13 * 82 + 45));
    // Across, 93 + 64 + 10 = 167. Down, the last row starts at 13 * 82 + 10 = 1076, ends at 1146
    // and gets the margin of 10.
    EXPECT_EQ(ui.GetSize(), (ZvUIRect{0, 0, 167, 1156}));
    EXPECT_EQ(ui.getWidth(), 167);

    struct Case
    {
        const char* id;
        bool knob, toggle;
        const char* name;
    };
    for (const Case& c : {Case{"afre", true, false, "Osc 1 Attack Frequency"}, Case{"osc1", false, true, "Osc 1 Enable"},
                          Case{"mgan", true, false, "Osc 1 Mix Gain"}, Case{"wetd", true, false, "Wet/Dry"}})
    {
        SCOPED_TRACE(c.id);
        // The table holds plain pointers, which have lost the array length that fourCC is given
        // with a literal, so the cast puts it back. Every id in the table must therefore have
        // exactly four characters.
        const int k = rig.plugIn->getParameterIndex(fourCC(*reinterpret_cast<const char(*)[5]>(c.id)));
        auto* control = ui.getControls(k).at(0);
        EXPECT_EQ(dynamic_cast<ZvKnobStripWidget*>(control) != nullptr, c.knob);
        EXPECT_EQ(dynamic_cast<ZvGraphicToggleButton*>(control) != nullptr, c.toggle);
        EXPECT_EQ(control->getName(), c.name);
        EXPECT_EQ(control->GetWidgetID(), rig.plugIn->getParameterId(k));
    }
}

TEST(ZvPlugInGenericUI, GridArithmetic)
{
    PlugInRig rig(2);
    // 14 shown parameters in 8 columns: half 283, full rows at 10, the last row of 6 at 79.
    auto* plugIn = new ColumnsPlugIn(rig.type, &rig.environment, 8);
    {
        ZvPlugInGenericUI ui(plugIn, &rig.environment);
        ASSERT_TRUE(ui.Initialize());
        std::vector<juce::Point<int>> centres;
        for (auto* child : ui.getChildren())
            centres.push_back(centre(static_cast<ZvWidget*>(child)));
        ASSERT_EQ(centres.size(), 14u);
        EXPECT_EQ(centres[0], juce::Point<int>(42, 45));
        EXPECT_EQ(centres[7], juce::Point<int>(42 + 7 * 69, 45));
        // A row of 6 is 6 * 64 + 5 * 5 = 409 wide and a full one 547. Half the difference, 69,
        // shifts the start from 10 to 79 and the first centre to 79 + 32 = 111.
        EXPECT_EQ(centres[8], juce::Point<int>(111, 127));
        EXPECT_EQ(centres[13], juce::Point<int>(111 + 5 * 69, 127));
        EXPECT_EQ(ui.GetSize(), (ZvUIRect{0, 0, 567, 172}));
    }
    // Comes after the editor's scope has closed, so that the plug-in outlives the editor that
    // points to it.
    plugIn->destroy();
}

TEST(ZvPlugInGenericUI, ChangesFromThePlugInSideLeaveATouchedControl)
{
    PlugInRig rig(2);
    ZvPlugInGenericUI ui(rig.plugIn, &rig.environment);
    ASSERT_TRUE(ui.Initialize());
    const int k = rig.plugIn->getParameterIndex(fourCC("wetd"));
    auto* knob = static_cast<ZvKnobStripWidget*>(ui.getControls(k).at(0));
    rig.plugIn->setParameterValue(k, 40.0);
    EXPECT_NEAR(knob->GetDisplayedValue(0), 40.0, 1e-6);
    knob->BeginTouch(0);
    // Handed straight to the editor. While the knob is touched it must keep showing 40, or it
    // would jump under the user's hand.
    ui.ParameterChanged(k, 70.0);
    EXPECT_NEAR(knob->GetDisplayedValue(0), 40.0, 1e-6);
    knob->EndTouch(0);
}
