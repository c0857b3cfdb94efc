/*
 * Checks the text request dialog with and without a title and a category menu, and the ways to end
 * it. Row positions follow from which parts are present, and label widths are measured with the
 * dialog's own font. The result callback writes the cancelled flag, the text and the selected
 * value to a journal, which shows how often and with what the dialog ended.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "widgets/dialogs/ZvStringRequestDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zvwidgettest;
using zvdialogtest::fitted;
using zvdialogtest::pump;

namespace
{
// The parameters hold a pointer to this list, so it lives as long as the program. The values
// differ from the indexes, which lets a test tell a selected value of 20 from its index 1.
const std::vector<ZvPopupMenuItem> kCategories = {{"Bass", 10.0, {}}, {"Drums", 20.0, {}}, {"Keys", 30.0, {}}};

ZvStringRequestDialogParams saveAsParams(std::vector<std::string>* journal)
{
    auto p = zvdialogtest::saveAsRequest(&kCategories);
    // Accepting the request unchanged gives "ok Warm Low 20". The value is cut to a whole number
    // to keep the entry short.
    p.onResult = [journal](ZvStringRequestDialog* d) {
        journal->push_back((d->isCancelled() ? "cancelled " : "ok ") + d->getText().toStdString() + " "
                           + std::to_string(static_cast<int>(d->getSelectedValue())));
    };
    return p;
}
} // namespace

TEST(ZvStringRequestDialog, BareRequestSpansTheRowAndEndsAt90)
{
    ZvStringRequestDialogParams p;
    p.okText = "OK";
    ZvStringRequestDialog d(p);
    EXPECT_EQ(d.getTextField().getBounds(), juce::Rectangle<int>(8, 8, 384, 22));
    // With no title and no menu the field ends at 8 + 22 = 30, and the buttons follow 30 lower. 60
    // + 22 + 8 then gives the height of 90.
    EXPECT_EQ(d.getOkButton().getY(), 60);
    EXPECT_EQ(d.getOkButton().getRight(), 392);
    EXPECT_FALSE(d.getCancelButton().isVisible());
    EXPECT_FALSE(d.getCategoryMenu().isVisible());
    EXPECT_EQ(d.getHeight(), 90);
    EXPECT_EQ(d.getWidth(), 400);
    // Without a menu there is no item to take a value from, so the result is 0.
    EXPECT_EQ(d.getSelectedValue(), 0.0);
}

TEST(ZvStringRequestDialog, TitleAndCategoriesMoveTheRowsAndLabelsSitLeftOfTheirControls)
{
    std::vector<std::string> journal;
    ZvStringRequestDialog d(saveAsParams(&journal));
    const auto& font = d.getPromptLabel().getFont();
    // Both labels share one column, as wide as the wider text plus 10, so the field and the menu
    // line up.
    const int l = std::max(font.getStringWidth("Name:"), font.getStringWidth("Category:")) + 10;
    EXPECT_EQ(d.getTitleLabel().getBounds(), juce::Rectangle<int>(8, 8, 384, 22));
    // The column takes its width from the row: the field starts at 8 + l and still ends at 392.
    EXPECT_EQ(d.getTextField().getBounds(), juce::Rectangle<int>(l + 8, 46, 384 - l, 22));
    // The menu is one row step of 30 below the field, at 46 + 30 = 76. The buttons come at 76 + 22
    // + 30 = 128, and 30 more make the height of 158.
    EXPECT_EQ(d.getCategoryMenu().getBounds(), juce::Rectangle<int>(l + 8, 76, 384 - l, 22));
    EXPECT_EQ(d.getOkButton().getBounds(), juce::Rectangle<int>(392 - fitted("Save"), 128, fitted("Save"), 22));
    EXPECT_TRUE(d.getOkButton().getToggleState());
    EXPECT_EQ(d.getCancelButton().getRight(), d.getOkButton().getX() - 8);
    EXPECT_EQ(d.getHeight(), 158);
    EXPECT_EQ(d.getPromptLabel().getRight(), d.getTextField().getX());
    EXPECT_EQ(d.getSelectorLabel().getRight(), d.getCategoryMenu().getX());
    EXPECT_EQ(d.getCategoryMenu().GetItems().size(), 3u);
    EXPECT_EQ(d.getCategoryMenu().GetHorizontalAlignment(), 0);
    EXPECT_TRUE(d.getCategoryMenu().GetFlatStyleFlag());
    // The request selects index 1, which is "Drums" with the value 20.
    EXPECT_EQ(d.getSelectedValue(), 20.0);
}

TEST(ZvStringRequestDialog, AnEmptyCategoryListShowsNoMenu)
{
    std::vector<std::string> journal;
    const std::vector<ZvPopupMenuItem> none;
    auto p = saveAsParams(&journal);
    p.title = {};
    // The pointer is set but the list is empty, which must count the same as having no categories
    // at all.
    p.selectorItems = &none;
    ZvStringRequestDialog d(p);
    EXPECT_FALSE(d.getCategoryMenu().isVisible());
    // The sum is 60, the row of a request that never had a menu.
    EXPECT_EQ(d.getOkButton().getY(), 8 + 30 + 22);
    // Without the menu the selector label does not widen the prompt's column.
    const int l = d.getPromptLabel().getFont().getStringWidth("Name:") + 10;
    EXPECT_EQ(d.getTextField().getX(), l + 8);
}

TEST(ZvStringRequestDialog, ButtonsAndKeysEndItOnceWithTheCancelledFlag)
{
    // Captured by reference in the last case, so it must live as long as the table.
    const juce::KeyPress ctrlDot('.', juce::ModifierKeys::commandModifier, '.');
    // Each case names an action and the full journal entry it leads to. The keys arrive with
    // different child components as their origin, and the dialog must treat them alike.
    const struct
    {
        const char* name;
        std::function<void(ZvStringRequestDialog&)> end;
        std::string expected;
    } cases[] = {
        {"OK", [](ZvStringRequestDialog& d) { d.getOkButton().triggerClick(); }, "ok Warm Low 20"},
        {"Cancel", [](ZvStringRequestDialog& d) { d.getCancelButton().triggerClick(); }, "cancelled Warm Low 20"},
        {"Return in the field",
         [](ZvStringRequestDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), &d.getTextField()); },
         "ok Warm Low 20"},
        {"Escape on the menu",
         [](ZvStringRequestDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &d.getCategoryMenu()); },
         "cancelled Warm Low 20"},
        {"Ctrl+.", [&](ZvStringRequestDialog& d) { d.keyPressed(ctrlDot, &d.getTextField()); }, "cancelled Warm Low 20"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        ZvStringRequestDialog d(saveAsParams(&journal));
        c.end(d);
        // Needed for the two button cases, whose clicks are queued.
        pump();
        // A cancelled request still reports the text and the value, so a receiver has to look at
        // the flag first.
        EXPECT_EQ(journal, std::vector<std::string>{c.expected});
        // A Return after the end must not run the callback a second time.
        d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), &d);
        EXPECT_EQ(journal.size(), 1u);
    }
}

TEST(ZvStringRequestDialog, OtherKeysPassOnToTheField)
{
    std::vector<std::string> journal;
    ZvStringRequestDialog d(saveAsParams(&journal));
    // Returning false leaves the key to the field, which can then take it as typed text.
    EXPECT_FALSE(d.keyPressed(juce::KeyPress('a'), &d.getTextField()));
    EXPECT_FALSE(d.keyPressed(juce::KeyPress('.'), &d.getTextField()));
    EXPECT_TRUE(journal.empty());
}
