/*
 * Runs the colour picker for real: a press on a swatch in a top-level window opens a modal
 * call-out box, and picks made there come back to the swatch. The fixture stores the picker kind,
 * creates the swatch and presses it, after which each test reaches the open box through the shared
 * picker. Opening, picking and closing finish through queued messages, so pump() stands between an
 * action and its checks. The shared picker and the modal state are global, and TearDown clears
 * them between tests.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "widgets/color/ZvColorSelectorImpls.h"
#include "widgets/color/ZvColorSwatchWidget.h"
#include "widgets/dialogs/ZvCallOutBox.h"

#include "presets/ZvSettingsFiles.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zvwidgettest;
using namespace zvdialogtest;

namespace
{
// A window with one swatch on it, the picker kind set before the first click.
class PickerWindow : public testing::Test
{
protected:
    // The setting has to be stored before the press, since the shared picker takes its kind from
    // it when it is created. On return the box is open and the swatch is the picker's target.
    void open(int setting)
    {
        getAppPreferences()->setValue("global_color_picker", setting);
        swatch = std::make_unique<ZvColorSwatchWidget>(juce::Colour(0xff2080c0));
        swatch->setBounds(100, 100, 24, 24);
        swatch->SetColorChangedHandler([this](ZvColorSwatchWidget*) { ++changes; });
        window.addAndMakeVisible(*swatch);
        swatch->mouseDown(mouseAt(*swatch, {5, 5}));
        pump();
    }
    void TearDown() override
    {
        // The swatch goes first, which releases the shared picker if no other swatch is left.
        // Boxes that are still modal are then dismissed, and pump() lets their queued closing work
        // run before the next test.
        swatch.reset();
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState(0);
        pump();
        getAppPreferences()->removeValue("global_color_picker");
    }
    // Looks the implementation up on every call instead of keeping a pointer, because it goes away
    // with the shared picker. Gives null when there is no picker or its implementation is not a
    // call-out.
    ZvColorSelectorCallOutImpl* impl() const
    {
        auto* picker = ZvColorSelector::getShared();
        return picker != nullptr ? dynamic_cast<ZvColorSelectorCallOutImpl*>(picker->getImplementation()) : nullptr;
    }

    TopWindow window;
    std::unique_ptr<ZvColorSwatchWidget> swatch;
    int changes = 0;
};
} // namespace

TEST_F(PickerWindow, TheGridOpensAtTheSwatchAndADragPicksIntoIt)
{
    open(2);
    auto* grid = dynamic_cast<ZvColorSelectorSwatch*>(impl());
    ASSERT_NE(grid, nullptr);
    auto* box = grid->getBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParentComponent(), &window); // the anchor: the nearest colour source
    EXPECT_TRUE(box->getDismissOnOutsideClick());
    EXPECT_TRUE(box->isCurrentlyModal(false));
    EXPECT_EQ(ZvColorSelector::getShared()->getTarget(), swatch.get());

    auto& cells = grid->getGrid();
    // The point (52, 36) lies 4 pixels inside cell (3, 2). The grid reports the change
    // asynchronously, so the swatch has the colour only after pump().
    cells.mouseDrag(mouseAt(cells, {3 * 16 + 4, 2 * 16 + 4}));
    pump();
    EXPECT_EQ(swatch->GetColor(), ZvHSVSwatchSelector::cellColour(3, 2));
    EXPECT_EQ(changes, 1);

    // Releasing the mouse closes the box. The grid itself survives, which is why cells may still
    // be used below.
    cells.mouseUp(mouseAt(cells, {3 * 16 + 4, 2 * 16 + 4}));
    pump();
    EXPECT_EQ(grid->getBox(), nullptr);
    EXPECT_EQ(ZvColorSelector::getShared()->getTarget(), nullptr); // a closed picker forgets its swatch
    EXPECT_EQ(cells.getParentComponent(), nullptr);                  // and keeps its grid for the next click
}

TEST_F(PickerWindow, PressingAndReleasingWithoutMovingClosesTheGridAndLeavesTheSwatch)
{
    open(2);
    auto* grid = dynamic_cast<ZvColorSelectorSwatch*>(impl());
    ASSERT_NE(grid, nullptr);
    auto& cells = grid->getGrid();
    // The point (100, 100) lies in cell (6, 6), yet the release alone must not pick that colour;
    // only a drag or a key moves the mark.
    cells.mouseUp(mouseAt(cells, {100, 100}));
    pump();
    EXPECT_EQ(grid->getBox(), nullptr);
    EXPECT_EQ(swatch->GetColor(), juce::Colour(0xff2080c0));
    EXPECT_EQ(changes, 0);
}

TEST_F(PickerWindow, OutOfRangeSettingsOpenTheToolkitSelectorOnTheSwatchColour)
{
    for (int setting : {5, -1})
    {
        SCOPED_TRACE(setting);
        // The second pass needs a new picker, or open() would reuse one made under the previous
        // setting.
        ZvColorSelector::releaseShared();
        open(setting);
        auto* selector = dynamic_cast<ZvColorSelectorJUCE*>(impl());
        ASSERT_NE(selector, nullptr);
        ASSERT_NE(selector->getBox(), nullptr);
        EXPECT_EQ(selector->getSelector().getCurrentColour(), juce::Colour(0xff2080c0));
        EXPECT_EQ(changes, 0); // opening reports nothing

        // A pick with alpha comes back to the swatch.
        selector->getSelector().setCurrentColour(juce::Colour(0x7f10ee33), juce::sendNotification);
        pump();
        EXPECT_EQ(swatch->GetColor(), juce::Colour(0x7f10ee33));
        EXPECT_EQ(changes, 1);
        // The swatch covers (100, 100) to (124, 124), so this click in the window is well away
        // from it.
        clickAt(window, {600, 400}); // outside closes it
        EXPECT_EQ(selector->getBox(), nullptr);
        swatch.reset();
        changes = 0;
    }
}

TEST_F(PickerWindow, DestroyingTheSwatchWhileItsPickerIsOpenClosesItAndReleasesThePicker)
{
    open(2);
    auto* grid = dynamic_cast<ZvColorSelectorSwatch*>(impl());
    ASSERT_NE(grid, nullptr);
    // A SafePointer turns null when its component is deleted, so the check after pump() proves
    // that the box was destroyed and not merely hidden.
    juce::Component::SafePointer<juce::Component> box = grid->getBox();
    swatch.reset();
    EXPECT_EQ(ZvColorSelector::getShared(), nullptr); // the last swatch released it
    pump();
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
}

// The second press comes while the first box is still open. The picker must move to the new
// swatch, show its colour and leave exactly one modal box, and a pick at (20, 20), cell (1, 1),
// may reach only the new swatch.
TEST_F(PickerWindow, ASecondSwatchTakesThePickerOverWithoutThePreviousOneHearingPicks)
{
    open(2);
    ZvColorSwatchWidget other(juce::Colours::black);
    other.setBounds(200, 100, 24, 24);
    int otherChanges = 0;
    other.SetColorChangedHandler([&](ZvColorSwatchWidget*) { ++otherChanges; });
    window.addAndMakeVisible(other);
    // Called directly on the component, so the open modal box does not block the press as it could
    // block real mouse input.
    other.mouseDown(mouseAt(other, {5, 5}));
    pump();
    auto* grid = dynamic_cast<ZvColorSelectorSwatch*>(impl());
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->getBox(), nullptr);
    EXPECT_EQ(ZvColorSelector::getShared()->getTarget(), &other);
    EXPECT_EQ(grid->getGrid().getSelectedRow(), 9); // black: the bottom row
    grid->getGrid().mouseDrag(mouseAt(grid->getGrid(), {20, 20}));
    pump();
    EXPECT_EQ(otherChanges, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 1);
}
