/*
 * Builds confirmation dialogs straight from parameter structs and checks their pixel layout, how
 * they end and which pixels stay unpainted. Expected button widths are measured with the shared
 * helper, so the checks follow the font in use and not fixed numbers. Endings are observed through
 * a journal that the result callback writes to. Clicks reach the dialog through the message queue,
 * so the journal is read after a pump, while key presses are handed to the dialog directly.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "widgets/dialogs/ZvConfirmDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zvwidgettest;
using zvdialogtest::fitted;
using zvdialogtest::pump;

namespace
{
// The callback keeps the raw journal pointer, so the journal must outlive the dialog. That is why
// the tests declare it first.
ZvConfirmDialogParams deleteParams(std::vector<std::string>* journal)
{
    ZvConfirmDialogParams p;
    p.title = "Delete Current Preset";
    p.message = "Move \"Warm\" to the trash?\n\nThis cannot be undone here.";
    p.firstButtonText = "Move Preset to Trash";
    p.secondButtonText = "Cancel";
    // One run appends one string made of the digits of the flags that are set. Escape gives "2";
    // two flags set together would give something like "12" and fail the comparison.
    p.onResult = [journal](ZvConfirmDialog* d) {
        journal->push_back(std::string(d->isFirstChosen() ? "1" : "") + (d->isSecondChosen() ? "2" : "")
                           + (d->isThirdChosen() ? "3" : ""));
    };
    return p;
}
} // namespace

TEST(ZvConfirmDialog, LaysOutTitleMessageAndButtonsFromTheRight)
{
    std::vector<std::string> journal;
    auto params = deleteParams(&journal);
    params.thirdButtonText = "Keep Both";
    ZvConfirmDialog d(params);
    // The dialog is 400 wide with a margin of 8 on both sides, which leaves 400 - 16 = 384 for a
    // full row.
    EXPECT_EQ(d.getTitleLabel().getBounds(), juce::Rectangle<int>(8, 8, 384, 22));
    // The title ends at 8 + 22 = 30 and a gap of 16 puts the message at 46. It ends at 46 + 66 =
    // 112, the buttons follow 30 lower at 142, and 22 for the row plus 8 of margin gives the
    // height of 172.
    EXPECT_EQ(d.getMessageBox().getBounds(), juce::Rectangle<int>(8, 46, 384, 66));
    EXPECT_TRUE(d.getMessageBox().isReadOnly());
    EXPECT_TRUE(d.getMessageBox().isMultiLine());
    EXPECT_EQ(d.getWidth(), 400);
    EXPECT_EQ(d.getHeight(), 46 + 126);

    const auto& first = d.getButton(0);
    const auto& second = d.getButton(1);
    const auto& third = d.getButton(2);
    // The row is built from the right: the first button ends at 392, the inner edge of the margin,
    // and its text decides where it starts.
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(392 - fitted("Move Preset to Trash"), 142,
                                                      fitted("Move Preset to Trash"), 22));
    EXPECT_TRUE(first.getToggleState()); // the default button
    EXPECT_EQ(second.getRight(), first.getX() - 8);
    EXPECT_EQ(second.getWidth(), fitted("Cancel"));
    // The third button keeps twice the gap that separates the first two, 16 instead of 8.
    EXPECT_EQ(third.getRight(), second.getX() - 16);
    EXPECT_EQ(second.getY(), 142);
}

TEST(ZvConfirmDialog, OnlyASecondButtonEndsAt384AndNoTitleStartsTheRowAt8)
{
    ZvConfirmDialogParams p;
    p.secondButtonText = "Cancel";
    ZvConfirmDialog d(p);
    EXPECT_FALSE(d.getButton(0).isVisible());
    EXPECT_FALSE(d.getButton(2).isVisible());
    // Without a first button the second still leaves the gap of 8 that would separate them, so it
    // ends at 392 - 8 = 384.
    EXPECT_EQ(d.getButton(1).getRight(), 384);
    // With no title the message moves up to 8: 8 + 66 + 30 = 104 for the buttons, and 104 + 22 + 8
    // = 134 for the height.
    EXPECT_EQ(d.getButton(1).getY(), 8 + 96);
    EXPECT_EQ(d.getHeight(), 8 + 126);
    EXPECT_FALSE(d.getTitleLabel().isVisible());
}

TEST(ZvConfirmDialog, AButtonTooWideForTheRoomIsCutToIt)
{
    ZvConfirmDialogParams p;
    // 20 repeats of 17 characters make 340, far more than a row of 384 pixels can show.
    p.firstButtonText = juce::String::repeatedString("Very long choice ", 20);
    p.secondButtonText = "Cancel";
    ZvConfirmDialog d(p);
    // The cut button fills the row from margin to margin, 8 to 392. The second would have to end
    // left of it, where nothing remains.
    EXPECT_EQ(d.getButton(0).getBounds().getX(), 8);
    EXPECT_EQ(d.getButton(0).getWidth(), 384);
    EXPECT_GE(d.getButton(1).getWidth(), 0); // no room is left: never negative
}

TEST(ZvConfirmDialog, ButtonsAndKeysSetTheirFlagAndRunOnResultOnce)
{
    // One way to end the dialog, with the journal entry it must leave behind.
    struct Case
    {
        const char* name;
        std::function<void(ZvConfirmDialog&)> end;
        std::string flags;
    };
    // The command modifier is Ctrl on Linux. The last case captures this key by reference, so it
    // is declared before the table.
    const juce::KeyPress ctrlDot('.', juce::ModifierKeys::commandModifier, '.');
    const std::vector<Case> cases = {
        {"first button", [](ZvConfirmDialog& d) { d.getButton(0).triggerClick(); }, "1"},
        {"second button", [](ZvConfirmDialog& d) { d.getButton(1).triggerClick(); }, "2"},
        {"third button", [](ZvConfirmDialog& d) { d.getButton(2).triggerClick(); }, "3"},
        {"Return", [](ZvConfirmDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), &d.getMessageBox()); }, "1"},
        {"Escape", [](ZvConfirmDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &d.getButton(0)); }, "2"},
        {"Ctrl+.", [&](ZvConfirmDialog& d) { d.keyPressed(ctrlDot, &d); }, "2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        auto params = deleteParams(&journal);
        params.thirdButtonText = "Keep";
        ZvConfirmDialog d(params);
        c.end(d);
        // A button click is delivered through the message queue.
        pump();
        // Comparing with a list of one entry checks the flag and the number of runs together.
        ASSERT_EQ(journal, std::vector<std::string>{c.flags});
        // The option reads as checked for the endings that set the second flag, which includes
        // Escape and Ctrl+., and as unchecked after the first and third button.
        EXPECT_EQ(d.isOptionChecked(), c.flags == "2");
        // Whatever comes after the end changes nothing.
        d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), &d);
        d.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &d);
        EXPECT_EQ(journal.size(), 1u);
    }
}

TEST(ZvConfirmDialog, OtherKeysPassOn)
{
    std::vector<std::string> journal;
    ZvConfirmDialog d(deleteParams(&journal));
    // A false return tells the toolkit that the key was not used, so it goes on to other handlers.
    EXPECT_FALSE(d.keyPressed(juce::KeyPress('a'), &d));
    EXPECT_FALSE(d.keyPressed(juce::KeyPress('.'), &d)); // "." without the command modifier
    EXPECT_TRUE(journal.empty());
}

TEST(ZvDialogLaunchArea, InsetsAndNeverGoesNegative)
{
    // The inset is 8 at the sides and 4 above and below: 200 - 16 = 184 wide and 30 - 8 = 22 high.
    EXPECT_EQ(dialogLaunchArea({100, 50, 200, 30}), juce::Rectangle<int>(108, 54, 184, 22));
    // 4 - 16 and 2 - 8 would be negative, so both sizes stop at 0, while the corner still moves by
    // the full inset.
    EXPECT_EQ(dialogLaunchArea({10, 10, 4, 2}), juce::Rectangle<int>(18, 14, 0, 0));
}

// The message is text on the box, with nothing painted behind it that would look like a field, and the box
// grows to show every line of a long one (up to 400, then it scrolls).
TEST(ZvConfirmDialog, TheMessageIsTextOnTheBoxAsTallAsItsLines)
{
    const struct
    {
        const char* what;
        int lines;
        int expectedHeight; // 0: between 66 and 400, as the lines need
    } cases[] = {
        {"two lines", 2, 66},
        {"ten lines", 10, 0},
        {"two hundred lines", 200, 400},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZvConfirmDialogParams p;
        p.title = "Save Preset";
        p.firstButtonText = "OK";
        // The break goes before each line but the first, so the text has exactly the wanted number
        // of lines and no empty one at the end.
        for (int line = 0; line < c.lines; ++line)
            p.message << (line > 0 ? "\n" : "") << "Line " << line;
        ZvConfirmDialog d(p);
        auto& box = d.getMessageBox();
        if (c.expectedHeight != 0)
            EXPECT_EQ(box.getHeight(), c.expectedHeight);
        else
        {
            EXPECT_GT(box.getHeight(), 66);
            EXPECT_LT(box.getHeight(), 400);
            // The whole text fits in the box, so ten lines need no scrolling.
            EXPECT_LE(box.getTextHeight(), box.getHeight());
        }
        // The distances below the message stay fixed whatever its height: 30 to the buttons, then
        // 22 for them and 8 of margin.
        EXPECT_EQ(d.getButton(0).getY(), box.getBottom() + 30);
        EXPECT_EQ(d.getHeight(), box.getBottom() + 60);

        // Right of the short lines, nothing is drawn.
        const juce::Image image = d.createComponentSnapshot(d.getLocalBounds());
        // The two points lie near the top and the bottom of the box, so a fill or a frame reaching
        // either would show as a non-zero alpha.
        for (const auto at : {juce::Point<int>(box.getRight() - 4, box.getY() + 4),
                              juce::Point<int>(box.getRight() - 40, box.getBottom() - 4)})
            EXPECT_EQ(image.getPixelAt(at.x, at.y).getAlpha(), 0) << at.toString();
    }
}
