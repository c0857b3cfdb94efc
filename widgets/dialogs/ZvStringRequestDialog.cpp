/*
 * Asks for a line of text, with an optional menu below it, in a 400-wide dialog laid out once by
 * the constructor. Title and buttons go through the helpers shared with the confirm dialog.
 * Buttons and keys lead to finish, which records whether the dialog was cancelled, runs onResult
 * and only then dismisses the box.
 */
#include "widgets/dialogs/ZvStringRequestDialog.h"

#include "widgets/dialogs/ZvCallOutBox.h"
#include "widgets/dialogs/ZvConfirmDialog.h"

#include <algorithm>

namespace
{
int labelWidth(const juce::Label& label, const juce::String& text)
{
    // The extra 10 is room around the text. An empty label reserves no column at all.
    return text.isEmpty() ? 0 : label.getFont().getStringWidth(text) + 10;
}
} // namespace

ZvStringRequestDialog::ZvStringRequestDialog(const ZvStringRequestDialogParams& params)
    : onResult(params.onResult), categoryMenu(juce::String())
{
    const int row = placeDialogTitle(*this, titleLabel, params.title);
    hasMenu = params.selectorItems != nullptr && !params.selectorItems->empty();
    // The wider label sets one column for both rows, so field and menu line up. Label text 60 wide
    // gives 70, which puts the field at 78 with width 314, ending at 392.
    const int l = std::max(labelWidth(promptLabel, params.prompt),
                           hasMenu ? labelWidth(selectorLabel, params.selectorLabel) : 0);

    textField.setMultiLine(false);
    textField.setText(params.initialText, false);
    // The initial text is selected when the field gets the focus, so typing replaces it.
    textField.setSelectAllWhenFocused(true);
    textField.setBounds(l + 8, row, 384 - l, 22);
    addAndMakeVisible(textField);
    if (params.prompt.isNotEmpty())
    {
        promptLabel.setText(params.prompt, juce::dontSendNotification);
        // The label sits to the left of the field and follows it, in the column that `l` kept
        // free.
        promptLabel.attachToComponent(&textField, true);
    }

    // With a title the field is at 46 and the buttons at 98. A menu at 76 moves them to 128, and
    // the dialog's height from 128 to 158.
    int buttonRow = row + 30 + 22;
    if (hasMenu)
    {
        categoryMenu.setBounds(l + 8, row + 30, 384 - l, 22);
        categoryMenu.SetMenuItems(*params.selectorItems);
        categoryMenu.SetValue(params.selectorIndex, 0, true);
        categoryMenu.SetHorizontalAlignment(0);
        categoryMenu.SetFlatStyleFlag(true);
        addAndMakeVisible(categoryMenu);
        if (params.selectorLabel.isNotEmpty())
        {
            selectorLabel.setText(params.selectorLabel, juce::dontSendNotification);
            selectorLabel.attachToComponent(&categoryMenu, true);
        }
        buttonRow = row + 60 + 22;
    }

    okButton.setButtonText(params.okText);
    cancelButton.setButtonText(params.cancelText);
    okButton.setToggleState(true, juce::dontSendNotification);
    okButton.setAction([this] { finish(false); });
    cancelButton.setAction([this] { finish(true); });
    addChildComponent(okButton);
    addChildComponent(cancelButton);
    // OK takes the right edge and Cancel goes 8 to the left of wherever it ends, so the order of
    // these two calls matters.
    const int okLeft = placeDialogButton(okButton, 392, buttonRow);
    placeDialogButton(cancelButton, okLeft - 8, buttonRow);
    setSize(400, buttonRow + 30);

    // Attached labels became children of this dialog.
    for (auto* child : getChildren())
        child->addKeyListener(this);
    addKeyListener(this);
}

ZvStringRequestDialog::~ZvStringRequestDialog()
{
    // The labels let go of the field and the menu before any of these members is destroyed.
    promptLabel.attachToComponent(nullptr, false);
    selectorLabel.attachToComponent(nullptr, false);
    for (auto* child : getChildren())
        child->removeKeyListener(this);
    removeKeyListener(this);
}

ZvCallOutBox& ZvStringRequestDialog::launch(const ZvStringRequestDialogParams& params, juce::Rectangle<int> area,
                                            juce::Component* parent)
{
    auto& box = ZvCallOutBox::launchAsynchronously(std::make_unique<ZvStringRequestDialog>(params),
                                                   dialogLaunchArea(area), parent, false);
    box.closeWithOwner(params.owner);
    return box;
}

// Without a menu the categoryMenu member was never filled, so it is not asked.
double ZvStringRequestDialog::getSelectedValue() { return hasMenu ? categoryMenu.GetSelectedItemValue() : 0.0; }

// Return confirms from any child, even with the focus on the cancel button, because the listener
// hears the key before the child does.
bool ZvStringRequestDialog::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (key.isKeyCode(juce::KeyPress::returnKey))
        finish(false);
    else if (isDialogCancelKey(key))
        finish(true);
    else
        return false;
    return true;
}

void ZvStringRequestDialog::parentHierarchyChanged()
{
    // This also runs when the dialog is taken out of its parent, hence the test. It runs again
    // when something higher in the chain changes, for example when the box itself is added to a
    // parent.
    if (getParentComponent() != nullptr)
        textField.grabKeyboardFocus();
}

void ZvStringRequestDialog::finish(bool cancel)
{
    // A second key or click before the box has gone changes nothing.
    if (ended)
        return;
    ended = true;
    // Recorded before onResult runs, so the handler can tell a refusal from a confirmed text.
    cancelled = cancel;
    // The box is still up during the callback, unlike in the confirm dialog. It is looked up
    // through this dialog afterwards, so onResult must not delete the dialog.
    if (onResult)
        onResult(this);
    if (auto* box = ZvCallOutBox::findEnclosing(this))
        box->dismiss();
}
