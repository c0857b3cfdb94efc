/*
 * Stacks a title, a message and a button row from the top of a 400-wide dialog and reports which
 * of three endings came first. The constructor does the whole layout once: each placing helper
 * returns the coordinate that the next step starts from. The helpers are free functions because
 * the string request dialog lays itself out with them too. Button actions and keys all end in
 * finish, which latches the outcome, hides the box and then hands the dialog to onResult.
 */
#include "widgets/dialogs/ZvConfirmDialog.h"

#include "widgets/dialogs/ZvCallOutBox.h"

#include <algorithm>

juce::Rectangle<int> dialogLaunchArea(juce::Rectangle<int> area)
{
    // A 100 by 20 area at (50, 30) becomes 84 by 12 at (58, 34). An area narrower than 16 or lower
    // than 8 collapses to zero in that direction instead of going negative.
    return {area.getX() + 8, area.getY() + 4, std::max(0, area.getWidth() - 16), std::max(0, area.getHeight() - 8)};
}

bool isDialogCancelKey(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::escapeKey))
        return true;
    // The period may show up as the key code or as the typed character, so either one counts.
    return key.getModifiers().isCommandDown() && (key.getKeyCode() == '.' || key.getTextCharacter() == '.');
}

int placeDialogTitle(juce::Component& dialog, juce::Label& label, const juce::String& title)
{
    // Without a title the label is never added as a child, and the content starts at the 8 pixel
    // margin.
    if (title.isEmpty())
        return 8;
    label.setText(title, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setBounds(8, 8, 384, 22);
    dialog.addAndMakeVisible(label);
    // The title ends at 30, which leaves a gap of 16 above the content.
    return 46;
}

int placeDialogButton(juce::Button& button, int right, int y)
{
    if (button.getButtonText().isEmpty())
    {
        // Returning `right` unchanged gives the next button this one's place, though the caller
        // still subtracts its gap.
        button.setVisible(false);
        return right;
    }
    int width = 0;
    if (auto* text = dynamic_cast<juce::TextButton*>(&button))
    {
        text->changeWidthToFitText(22);
        width = text->getWidth();
    }
    // The upper limit keeps a left margin of 8. The inner max matters when `right` is below 8,
    // since std::clamp needs its low bound not to exceed its high one. A button that is not a
    // TextButton stays at width 0.
    width = std::clamp(width, 0, std::max(0, right - 8));
    button.setBounds(right - width, y, width, 22);
    button.setVisible(true);
    return right - width;
}

namespace
{
// The message's height: at least 66, as tall as its wrapped lines up to 400 (then it scrolls).
constexpr int kMessageHeight = 66, kMaxMessageHeight = 400;
}

ZvConfirmDialog::ZvConfirmDialog(const ZvConfirmDialogParams& params) : onResult(params.onResult)
{
    const int row = placeDialogTitle(*this, titleLabel, params.title);
    int messageHeight = kMessageHeight;
    if (params.message.isNotEmpty())
    {
        messageBox.setMultiLine(true, true);
        messageBox.setReadOnly(true);
        messageBox.setCaretVisible(false);
        // Text on the box, as the title is: no field behind it that looks as if it took typing.
        for (const int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                             juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
            messageBox.setColour(id, juce::Colours::transparentBlack);
        messageBox.setMouseCursor(juce::MouseCursor::NormalCursor);
        messageBox.setText(params.message, false);
        // Lines wrap to the editor's width, so the box needs its final width before getTextHeight
        // can measure them. The height set here is provisional.
        messageBox.setBounds(8, row, 384, kMaxMessageHeight);
        const juce::BorderSize<int> border = messageBox.getBorder();
        // Text 100 high with borders adding 2 gives 106. Text 20 high is raised to 66, the same
        // height an empty message reserves.
        messageHeight = std::clamp(messageBox.getTextHeight() + border.getTopAndBottom() + 4, kMessageHeight,
                                   kMaxMessageHeight);
        messageBox.setBounds(8, row, 384, messageHeight);
        addAndMakeVisible(messageBox);
    }
    first.setButtonText(params.firstButtonText);
    second.setButtonText(params.secondButtonText);
    third.setButtonText(params.thirdButtonText);
    first.setToggleState(true, juce::dontSendNotification);
    first.setAction([this] { finish(0); });
    second.setAction([this] { finish(1); });
    third.setAction([this] { finish(2); });
    // Added hidden, because placeDialogButton decides which buttons show.
    for (auto* b : {&first, &second, &third})
        addChildComponent(*b);

    // With a title and a short message this is 46 + 66 + 30 = 142, and the dialog becomes 172
    // high.
    const int y = row + messageHeight + 30;
    int right = placeDialogButton(first, 392, y) - 8;
    right = placeDialogButton(second, right, y) - 16;
    placeDialogButton(third, right, y);
    setSize(400, y + 30);

    // Key presses go to the focused child first, so each child needs the listener. The loop must
    // come after the last child is added.
    for (auto* child : getChildren())
        child->addKeyListener(this);
    addKeyListener(this);
}

ZvConfirmDialog::~ZvConfirmDialog()
{
    // In the destructor body the child members still exist and are still in the child list, so the
    // constructor's registrations can be undone one by one.
    for (auto* child : getChildren())
        child->removeKeyListener(this);
    removeKeyListener(this);
}

ZvCallOutBox& ZvConfirmDialog::launch(const ZvConfirmDialogParams& params, juce::Rectangle<int> area,
                                      juce::Component* parent)
{
    auto& box = ZvCallOutBox::launchAsynchronously(std::make_unique<ZvConfirmDialog>(params),
                                                   dialogLaunchArea(area), parent, false);
    box.closeWithOwner(params.owner);
    return box;
}

void ZvConfirmDialog::paint(juce::Graphics&)
{
    // The box sets its label colour as it paints, before its content paints.
    const juce::Colour text = findColour(juce::Label::textColourId, true);
    // Applying the colour also stores it as the editor's text colour, so the next paint finds them
    // equal. Without the test each paint would ask for another.
    if (messageBox.findColour(juce::TextEditor::textColourId) != text)
        messageBox.applyColourToAllText(text);
}

// The second ending applies to a cancel key even when the second button has no text and is hidden.
// Returning false lets other keys go on to the focused child.
bool ZvConfirmDialog::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (key.isKeyCode(juce::KeyPress::returnKey))
        finish(0);
    else if (isDialogCancelKey(key))
        finish(1);
    else
        return false;
    return true;
}

void ZvConfirmDialog::finish(int which)
{
    // A second key or click before the box has gone changes nothing.
    if (ended)
        return;
    // Set before anything is called, so a finish that arrives while the box is hiding or onResult
    // is running is ignored.
    ended = true;
    // The flags must be settled before onResult, which reads the outcome from the dialog. For
    // example, finish(2) leaves only thirdChosen true.
    firstChosen = which == 0;
    secondChosen = which == 1;
    thirdChosen = which == 2;
    ZvCallOutBox::hideEnclosing(this);
    if (onResult)
        onResult(this);
}
