#pragma once

// Asks for a line of text, optionally with a category choice, in a call-out box. OK and Return end it
// with cancelled false; Cancel, Escape and Ctrl+"." with cancelled true. onResult runs with the dialog (the
// text, the value and the flag readable), then the box is dismissed asynchronously. A dialog closed any
// other way (the box dismissed, its parent gone) never calls onResult.
//
// Threads: message thread only.

#include "widgets/dialogs/ZvActionTextButton.h"
#include "widgets/menus/ZvFlatPopupMenuWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class ZvCallOutBox;
class ZvStringRequestDialog;

struct ZvStringRequestDialogParams
{
    std::function<void(ZvStringRequestDialog*)> onResult;
    juce::String title;
    juce::String prompt;
    juce::String initialText;
    juce::String okText;
    juce::String cancelText;
    juce::String selectorLabel;
    const std::vector<ZvPopupMenuItem>* selectorItems = nullptr; // copied; null or empty: no menu
    int selectorIndex = 0;
    // When set, the dialog ends without a result if this component (the editor) is deleted first.
    juce::Component* owner = nullptr;
};

class ZvStringRequestDialog : public juce::Component, public juce::KeyListener
{
public:
    explicit ZvStringRequestDialog(const ZvStringRequestDialogParams& params);
    ~ZvStringRequestDialog() override;

    // Message thread: the dialog in a call-out box at `area` (inset 8 left, 4 top, 16 and 8 smaller) of
    // `parent` (screen coordinates without one); a click outside keeps it open.
    static ZvCallOutBox& launch(const ZvStringRequestDialogParams& params, juce::Rectangle<int> area,
                                juce::Component* parent);

    juce::String getText() const { return textField.getText(); }
    // Message thread: the chosen category's value (0 without a menu).
    double getSelectedValue();
    bool isCancelled() const { return cancelled; }

    // Message thread: Return, Escape and Ctrl+"." from any child.
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    // Message thread: once inside the box, the text field takes the focus (selecting its text).
    void parentHierarchyChanged() override;

    juce::Label& getTitleLabel() { return titleLabel; }
    juce::Label& getPromptLabel() { return promptLabel; }
    juce::Label& getSelectorLabel() { return selectorLabel; }
    juce::TextEditor& getTextField() { return textField; }
    ZvFlatPopupMenuWidget& getCategoryMenu() { return categoryMenu; }
    ZvActionTextButton& getOkButton() { return okButton; }
    ZvActionTextButton& getCancelButton() { return cancelButton; }

private:
    void finish(bool cancel);

    std::function<void(ZvStringRequestDialog*)> onResult;
    juce::Label titleLabel, promptLabel, selectorLabel;
    juce::TextEditor textField;
    ZvFlatPopupMenuWidget categoryMenu;
    ZvActionTextButton okButton, cancelButton;
    bool cancelled = false;
    bool hasMenu = false;
    bool ended = false;
};
