/*
 * Exercises a row of toggle buttons that act as one selector, covering layout, user clicks,
 * selection by code and right presses. A fixture with three segments writes listener and handler
 * calls to one list, so both their order and their number can be compared. Clicks are queued and
 * need a pump; right presses are sent straight to a segment.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "widgets/dialogs/ZvSegmentedSelectorButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zvwidgettest;
using zvdialogtest::pump;

namespace
{
// Serves as both kinds of listener. The handlers set by the tests write to the same list, so the
// order between listener and handler is visible.
struct Recorder : ZvSegmentedSelectorButton::SelectionListener, ZvSegmentedSelectorButton::RightClickListener
{
    std::vector<std::string> calls;
    void segmentSelected(ZvSegmentedSelectorButton*, int index) override
    {
        calls.push_back("listener " + std::to_string(index));
    }
    void segmentRightClicked(ZvSegmentedSelectorButton*, int index, const juce::MouseEvent&) override
    {
        calls.push_back("right listener " + std::to_string(index));
    }
};

// The selection handler captures this object, so the fixture must stay where it was built and not
// be copied or moved.
struct ThreeSegments
{
    ZvSegmentedSelectorButton selector;
    Recorder recorder;
    ThreeSegments()
    {
        for (auto* text : {"Factory", "User", "All"})
            selector.addSegment(text, false);
        selector.setBounds(0, 0, 100, 24);
        selector.setSelectionListener(&recorder);
        selector.setSelectionHandler([this](int i) { recorder.calls.push_back("handler " + std::to_string(i)); });
    }
};
} // namespace

TEST(ZvSegmentedSelectorButton, SegmentsOverlapByTwoWithConnectedEdges)
{
    ThreeSegments t;
    // Two overlaps of 2 are shared out as well: (100 + 4) / 3 = 34 in whole pixels. Each segment
    // starts 34 - 2 = 32 after the one before, and the last ends at 98.
    const int expectedX[] = {0, 32, 64};
    // A segment is joined on the sides where it has a neighbour, so the middle one is joined on
    // both.
    const int edges[] = {juce::Button::ConnectedOnRight, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                         juce::Button::ConnectedOnLeft};
    for (int i = 0; i < 3; ++i)
    {
        auto* s = t.selector.getSegment(i);
        EXPECT_EQ(s->getBounds(), juce::Rectangle<int>(expectedX[i], 0, 34, 24)) << i;
        EXPECT_EQ(s->getConnectedEdgeFlags(), edges[i]) << i;
        // One shared radio group lets the toolkit switch the other segments off when one is
        // switched on.
        EXPECT_EQ(s->getRadioGroupId(), 1);
        EXPECT_FALSE(s->getWantsKeyboardFocus());
    }
    ZvSegmentedSelectorButton empty;
    empty.setBounds(0, 0, 100, 24); // no segments: nothing to lay out, no division
    // With no segment to select, the index stays at 0 instead of becoming 1.
    empty.setSelectedIndex(1);
    EXPECT_EQ(empty.getSelectedIndex(), 0);
}

TEST(ZvSegmentedSelectorButton, AUserClickOnAnotherSegmentTellsListenerThenHandlerOnce)
{
    ThreeSegments t;
    // Switches the first segment on silently, so the list holds nothing but the effects of the
    // clicks that follow.
    t.selector.getSegment(0)->setToggleState(true, juce::dontSendNotification);
    t.selector.getSegment(2)->triggerClick();
    pump();
    EXPECT_EQ(t.recorder.calls, (std::vector<std::string>{"listener 2", "handler 2"}));
    EXPECT_EQ(t.selector.getSelectedIndex(), 2);
    EXPECT_FALSE(t.selector.getSegment(0)->getToggleState());
    // The selected segment again: no change, nobody told.
    t.selector.getSegment(2)->triggerClick();
    // Pumped before the count, so that a queued second notification would be seen.
    pump();
    EXPECT_EQ(t.recorder.calls.size(), 2u);
}

TEST(ZvSegmentedSelectorButton, SelectingByCodeClampsAndTellsNobody)
{
    ThreeSegments t;
    t.selector.setSelectedIndex(0);
    t.selector.setSelectedIndex(2);
    // Delivers whatever the two selections may have queued; without it the empty list would prove
    // little.
    pump();
    EXPECT_TRUE(t.recorder.calls.empty());
    EXPECT_TRUE(t.selector.getSegment(2)->getToggleState());
    EXPECT_FALSE(t.selector.getSegment(0)->getToggleState());
    // Out-of-range indexes go to the nearest end: 7 becomes 2, the last segment, and -3 becomes 0.
    t.selector.setSelectedIndex(7);
    EXPECT_EQ(t.selector.getSelectedIndex(), 2);
    t.selector.setSelectedIndex(-3);
    pump();
    EXPECT_EQ(t.selector.getSelectedIndex(), 0);
    EXPECT_TRUE(t.selector.getSegment(0)->getToggleState());
    EXPECT_TRUE(t.recorder.calls.empty());
}

TEST(ZvSegmentedSelectorButton, RightPressesGoToTheListenerElseTheHandlerAndSelectNothing)
{
    ThreeSegments t;
    auto& segment = *t.selector.getSegment(1);
    const auto right = mouseAt(segment, {5, 5}, juce::ModifierKeys::rightButtonModifier);
    t.selector.setRightClickHandler([&](int i, const juce::MouseEvent&) { t.recorder.calls.push_back("right handler " + std::to_string(i)); });
    // Listener and handler are both set for the first press, which shows that the listener takes
    // precedence and the handler is then not called.
    t.selector.setRightClickListener(&t.recorder);
    segment.mouseDown(right);
    // With the listener removed, the same event now falls to the handler.
    t.selector.setRightClickListener(nullptr);
    segment.mouseDown(right);
    pump();
    EXPECT_EQ(t.recorder.calls, (std::vector<std::string>{"right listener 1", "right handler 1"}));
    // The selection is still 0 although segment 1 was pressed twice.
    EXPECT_EQ(t.selector.getSelectedIndex(), 0);
}
