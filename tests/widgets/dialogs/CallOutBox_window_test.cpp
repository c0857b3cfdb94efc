/*
 * Runs call-out boxes and the dialogs inside them in a real window, through key presses, clicks,
 * timer checks and the deletion of their surroundings. Launching returns at once with a reference
 * to the box; a result reaches the test through onResult, while deletion happens later, when
 * pending messages are run by pump(). The tests therefore hold the content by a safe pointer,
 * check the result first, pump, and then expect the pointer to be null. Ways of closing that are
 * not an answer must leave the journal empty.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "widgets/dialogs/ZvCallOutBox.h"
#include "widgets/dialogs/ZvConfirmDialog.h"
#include "widgets/dialogs/ZvForegroundCheck.h"
#include "widgets/dialogs/ZvStringRequestDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zvwidgettest;
using namespace zvdialogtest;

namespace
{
struct Journal
{
    std::vector<std::string> lines;
    // The callback keeps a pointer to this journal, so the journal has to outlive any dialog that
    // can still report a result.
    ZvConfirmDialogParams params()
    {
        ZvConfirmDialogParams p;
        p.title = "Delete Current Preset Category";
        p.message = "Move the category to the trash?";
        p.firstButtonText = "Move Category to Trash";
        p.secondButtonText = "Cancel";
        p.onResult = [this](ZvConfirmDialog* d) {
            auto* box = ZvCallOutBox::findEnclosing(d);
            // The suffix is added only if the box was found, is hidden and is no longer modal, so
            // a single string records both the answer and the order of events.
            lines.push_back(std::string(d->isSecondChosen() ? "refused" : "confirmed")
                            + (box != nullptr && !box->isVisible() && !box->isCurrentlyModal(false) ? " after hide" : ""));
        };
        return p;
    }
};

// Every modal state left by a test is ended, and its group deleted, before the next one.
class CallOutBoxWindow : public testing::Test
{
protected:
    void TearDown() override
    {
        // The predicate is removed first: one set by a test may refer to that test's locals, which
        // are gone by now, and the messages run below could still ask it.
        ZvForegroundCheck::setPredicate({});
        // exitModalState() takes a component off the modal stack at once, so the loop moves on to
        // the next one. Deletion follows by message, which is why pump() comes last.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState(0);
        pump();
    }
};

// The pointer turns null when the content is deleted. The box reference gives no such sign and
// must not be used once the box may be gone.
juce::Component::SafePointer<juce::Component> contentOf(ZvCallOutBox& box) { return box.getContentComponent(); }
} // namespace

TEST_F(CallOutBoxWindow, AConfirmDialogPointsAtItsAreaInsideTheParentAndStaysOpenOnAClickOutside)
{
    TopWindow window;
    Journal journal;
    const juce::Rectangle<int> area(120, 20, 200, 30);
    auto& box = ZvConfirmDialog::launch(journal.params(), area, &window);
    auto dialog = contentOf(box);
    ASSERT_NE(dynamic_cast<ZvConfirmDialog*>(dialog.getComponent()), nullptr);
    EXPECT_EQ(box.getParentComponent(), &window);
    EXPECT_TRUE(box.isCurrentlyModal(false));
    EXPECT_TRUE(box.isAlwaysOnTop());
    EXPECT_FALSE(box.getDismissOnOutsideClick());
    EXPECT_TRUE(window.getLocalBounds().contains(box.getBounds()));
    // The dialog sits below the area (the room is there), the arrow reaching up to it.
    const auto inset = dialogLaunchArea(area);
    // The dialog's bounds are relative to its holder, so they are converted to window coordinates
    // before being compared with the launch area.
    const auto dialogArea = window.getLocalArea(dialog, dialog->getLocalBounds());
    EXPECT_GE(dialogArea.getY(), inset.getBottom());
    EXPECT_LE(box.getY(), inset.getBottom());
    EXPECT_NEAR(dialogArea.getCentreX(), inset.getCentreX(), 1);

    // Labels inside take the box's contrasting text colour (white over style colour 2).
    auto& title = static_cast<ZvConfirmDialog*>(dialog.getComponent())->getTitleLabel();
    EXPECT_EQ(title.findColour(juce::Label::textColourId), juce::Colour(38, 57, 71).contrasting(1.0f));

    clickAt(window, {600, 400});
    EXPECT_TRUE(box.isCurrentlyModal(false));
    EXPECT_NE(dialog, nullptr);
    EXPECT_TRUE(journal.lines.empty());

    // Escape through the real key path: the box is hidden first, then onResult runs; then the group goes.
    ASSERT_TRUE(window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(journal.lines, std::vector<std::string>{"refused after hide"});
    pump();
    EXPECT_EQ(dialog, nullptr);
}

TEST_F(CallOutBoxWindow, ReturnConfirmsThroughTheKeyPath)
{
    TopWindow window;
    Journal journal;
    auto& box = ZvConfirmDialog::launch(journal.params(), {120, 20, 200, 30}, &window);
    auto dialog = contentOf(box);
    ASSERT_TRUE(window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(journal.lines, std::vector<std::string>{"confirmed after hide"});
    pump();
    EXPECT_EQ(dialog, nullptr);
}

TEST_F(CallOutBoxWindow, ABoxThatAllowsItClosesOnAClickOutsideAndDeletesItsContent)
{
    TopWindow window;
    auto content = std::make_unique<juce::Component>();
    content->setSize(300, 200);
    // The unique_ptr hands the content to the box, and the final true lets an outside click close
    // it. The content is already gone when clickAt() returns, so no pump() is needed here.
    auto& box = ZvCallOutBox::launchAsynchronously(std::move(content), {100, 20, 40, 20}, &window, true);
    auto held = contentOf(box);
    clickAt(window, {620, 400});
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F(CallOutBoxWindow, LosingTheForegroundDismissesAtThe200msCheckWithoutAResult)
{
    TopWindow window;
    ManualClock clock;
    Journal journal;
    bool inFront = true;
    ZvForegroundCheck::setPredicate([&](juce::Component*) { return inFront; });
    auto& box = ZvConfirmDialog::launch(journal.params(), {120, 20, 200, 30}, &window);
    auto dialog = contentOf(box);
    auto* callback = box.getCallback();
    ASSERT_NE(callback, nullptr);

    // The timer is called by hand and the clock is manual, so the 200 ms are counted exactly: a
    // check at 200 finds the window in front, the call at 300 comes too early to look, and the one
    // at 400 dismisses.
    clock.now += 200;
    callback->timerCallback(); // in front: stays
    pump();
    ASSERT_NE(dialog, nullptr);

    inFront = false;
    clock.now += 100;
    callback->timerCallback(); // not yet 200 ms since the last check
    pump();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(box.isCurrentlyModal(false));

    clock.now += 100;
    callback->timerCallback();
    pump();
    EXPECT_EQ(dialog, nullptr);
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(CallOutBoxWindow, AParentThatGoesAwayEndsTheDialogWithoutAResult)
{
    TopWindow window;
    Journal journal;
    auto parent = std::make_unique<juce::Component>();
    parent->setBounds(0, 0, 640, 420);
    window.addAndMakeVisible(*parent);
    auto& box = ZvConfirmDialog::launch(journal.params(), {120, 20, 200, 30}, parent.get());
    auto dialog = contentOf(box);
    // Deleting the parent takes away the component that holds the box, so from here on only the
    // safe pointer and the modal count are consulted.
    parent.reset();
    pump();
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(CallOutBoxWindow, ANonOwningBoxLeavesItsContentAliveAndSurvivesItsDeletion)
{
    TopWindow window;
    juce::Component kept;
    kept.setSize(120, 80);
    // Passing the component by reference leaves ownership with the caller. After the dismissal it
    // must have no parent, so that it can be used again or destroyed on its own.
    ZvCallOutBox::launchAsynchronously(kept, {100, 20, 40, 20}, &window, true).dismiss();
    pump();
    EXPECT_EQ(kept.getParentComponent(), nullptr);
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);

    auto gone = std::make_unique<juce::Component>();
    gone->setSize(120, 80);
    auto& box = ZvCallOutBox::launchAsynchronously(*gone, {100, 20, 40, 20}, &window, true);
    // The content goes while its box is still open. The new layout and the dismissal must both
    // cope with having no content.
    gone.reset();
    box.lookAndFeelChanged(); // lays the box out again around an empty holder
    box.dismiss();
    pump();
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F(CallOutBoxWindow, WithoutAParentTheBoxIsAWindowOfItsOwnAtScreenCoordinates)
{
    TopWindow window;
    Journal journal;
    // Without a parent the area is taken as screen coordinates, so the window's local rectangle is
    // converted first.
    const auto screenArea = window.localAreaToGlobal(juce::Rectangle<int>(120, 20, 200, 30));
    auto& box = ZvConfirmDialog::launch(journal.params(), screenArea, nullptr);
    auto dialog = contentOf(box);
    EXPECT_TRUE(box.isOnDesktop());
    EXPECT_TRUE(box.isAlwaysOnTop());
    EXPECT_GE(dialog->getScreenBounds().getY(), dialogLaunchArea(screenArea).getBottom());
    clickAt(window, {600, 400}); // a click on the editor keeps it
    EXPECT_NE(dialog, nullptr);
    // triggerClick() only posts the click. The pump() after it delivers the click, and with it the
    // result, and then lets the box be deleted.
    static_cast<ZvConfirmDialog*>(dialog.getComponent())->getButton(0).triggerClick();
    pump();
    EXPECT_EQ(journal.lines, std::vector<std::string>{"confirmed after hide"});
    EXPECT_EQ(dialog, nullptr);
}

TEST_F(CallOutBoxWindow, SavePresetAsTakesTheTypedNameOnReturnThenCloses)
{
    TopWindow window;
    // The request takes the address of this list, so it is declared ahead of the dialog and stays
    // alive throughout.
    const std::vector<ZvPopupMenuItem> categories = {{"Bass", 1.0, {}}, {"Keys", 2.0, {}}};
    std::vector<std::string> journal;
    auto p = saveAsRequest(&categories);
    p.onResult = [&](ZvStringRequestDialog* d) {
        auto* box = ZvCallOutBox::findEnclosing(d);
        journal.push_back(std::string(d->isCancelled() ? "cancelled " : "ok ") + d->getText().toStdString() + " "
                          + std::to_string(static_cast<int>(d->getSelectedValue()))
                          + (box != nullptr && box->isCurrentlyModal(false) ? " while open" : ""));
    };
    auto& box = ZvStringRequestDialog::launch(p, {120, 20, 200, 30}, &window);
    auto dialog = contentOf(box);
    auto& field = static_cast<ZvStringRequestDialog*>(dialog.getComponent())->getTextField();
    EXPECT_TRUE(field.hasKeyboardFocus(false));
    EXPECT_EQ(field.getHighlightedText(), "Warm Low"); // selected on focus: typing replaces it

    auto* peer = window.getPeer();
    for (auto c : juce::String("Deep"))
        peer->handleKeyPress(juce::KeyPress(static_cast<int>(c), {}, c));
    clickAt(window, {600, 400}); // a click outside keeps it
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey)));
    // The 2 is the value of "Keys", not its position in the list. The test picks no category, so
    // the selection comes from the request.
    EXPECT_EQ(journal, std::vector<std::string>{"ok Deep 2 while open"}); // onResult first, then the dismissal
    pump();
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F(CallOutBoxWindow, ADialogAtScreenCoordinatesEndsWithoutAResultWhenItsOwnerGoes)
{
    auto editor = std::make_unique<TopWindow>();
    std::vector<std::string> journal;
    const std::vector<ZvPopupMenuItem> categories = {{"Bass", 1.0, {}}};
    auto p = saveAsRequest(&categories);
    // The box is a desktop window and not a child of the editor, so the editor's deletion does not
    // reach it through the component tree; the owner given here ties the two together.
    p.owner = editor.get();
    p.onResult = [&](ZvStringRequestDialog*) { journal.push_back("result"); };
    auto& box = ZvStringRequestDialog::launch(p, editor->localAreaToGlobal(juce::Rectangle<int>(120, 20, 200, 30)),
                                              nullptr);
    auto dialog = contentOf(box);
    editor.reset();
    pump();
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_TRUE(journal.empty());
}
