/*
 * Drives the search field through text changes, its clear button and Escape, counting the change
 * notifications. Those arrive through the message queue, so each step is pumped before the count
 * or the button's visibility is read. Layout and painting of the clear button are checked
 * separately on exact pixels.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "widgets/dialogs/ZvSearchTextEditor.h"

#include <gtest/gtest.h>

using namespace zvwidgettest;
using zvdialogtest::pump;


TEST(ZvSearchTextEditor, ClearButtonShowsWhileThereIsTextAndClears)
{
    ZvSearchTextEditor editor;
    int changes = 0;
    editor.setTextChangedHandler([&] { ++changes; });
    editor.setBounds(0, 0, 200, 24);
    // A margin of 4 leaves 24 - 8 = 16 for the square, and its right edge sits at 200 - 4 = 196.
    EXPECT_EQ(editor.getClearButton().getBounds(), juce::Rectangle<int>(180, 4, 16, 16));
    EXPECT_FALSE(editor.getClearButton().isVisible());

    editor.setText("warm", true);
    pump();
    EXPECT_TRUE(editor.getClearButton().isVisible());
    EXPECT_EQ(changes, 1);

    // The press alone clears the field; no release is sent.
    editor.getClearButton().mouseDown(mouseAt(editor.getClearButton(), {8, 8}));
    pump();
    EXPECT_TRUE(editor.isEmpty());
    EXPECT_FALSE(editor.getClearButton().isVisible());
    EXPECT_EQ(changes, 2);

    editor.setText("bass", true);
    pump();
    editor.textEditorEscapeKeyPressed(editor);
    pump();
    EXPECT_TRUE(editor.isEmpty());
    EXPECT_FALSE(editor.getClearButton().isVisible());
    // Two more than before: one for setting "bass" and one for the clearing by Escape.
    EXPECT_EQ(changes, 4);
}

TEST(ZvSearchTextEditor, ClearButtonIsASquareOfTheShorterInnerSide)
{
    ZvSearchTextEditor editor;
    editor.setBounds(0, 0, 30, 60);
    // The inner area is 22 by 52, so the width decides the side of the square.
    EXPECT_EQ(editor.getClearButton().getBounds(), juce::Rectangle<int>(4, 4, 22, 22));
    editor.setBounds(0, 0, 6, 6); // inner area empty
    EXPECT_EQ(editor.getClearButton().getWidth(), 0);
}

TEST(ZvSearchTextEditor, ClearButtonPaintsAGreyDiscWithAWhiteCross)
{
    ZvSearchTextEditor editor;
    auto& button = editor.getClearButton();
    // Sized directly, without a layout by the editor, so that the centre falls on pixel (10, 10).
    button.setBounds(0, 0, 20, 20);
    const auto image = paintToImage(button);
    EXPECT_EQ(image.getPixelAt(10, 10), juce::Colours::white);         // where the diagonals cross
    EXPECT_EQ(image.getPixelAt(10, 4), juce::Colour::greyLevel(0.8f)); // the disc off the cross
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);                   // the rounded corner
}
