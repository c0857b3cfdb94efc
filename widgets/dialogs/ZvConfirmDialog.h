#pragma once

// A message with up to three buttons in a call-out box. The box is hidden first, then onResult runs with the
// dialog; one flag tells which way it ended (Return: the first button; Escape or Ctrl+".": the second).
// A dialog closed any other way (the box dismissed, its parent gone) never calls onResult.
//
// Threads: message thread only.

#include "widgets/dialogs/ZvActionTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZvCallOutBox;
class ZvConfirmDialog;

struct ZvConfirmDialogParams
{
    std::function<void(ZvConfirmDialog*)> onResult;
    juce::String title;
    juce::String message;
    juce::String firstButtonText;
    juce::String secondButtonText;
    juce::String thirdButtonText;
    // When set, the dialog ends without a result if this component (the editor) is deleted first.
    juce::Component* owner = nullptr;
};

class ZvConfirmDialog : public juce::Component, public juce::KeyListener
{
public:
    explicit ZvConfirmDialog(const ZvConfirmDialogParams& params);
    ~ZvConfirmDialog() override;

    // Message thread: the dialog in a call-out box at `area` (inset 8 left, 4 top, 16 and 8 smaller) of
    // `parent` (screen coordinates without one); a click outside keeps it open.
    static ZvCallOutBox& launch(const ZvConfirmDialogParams& params, juce::Rectangle<int> area,
                                juce::Component* parent);

    // Message thread: the second button (or Escape) ended the dialog: the preset commands read it as a refusal.
    bool isOptionChecked() const { return secondChosen; }
    bool isFirstChosen() const { return firstChosen; }
    bool isSecondChosen() const { return secondChosen; }
    bool isThirdChosen() const { return thirdChosen; }

    // The message reads as text on the box (no field behind it), 66 high or as tall as its lines, at most
    // 400; it takes the text colour its box gives labels.
    void paint(juce::Graphics& g) override;
    // Message thread: Return, Escape and Ctrl+"." from any child.
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

    juce::Label& getTitleLabel() { return titleLabel; }
    juce::TextEditor& getMessageBox() { return messageBox; }
    ZvActionTextButton& getButton(int index) { return index == 0 ? first : (index == 1 ? second : third); }

private:
    void finish(int which);

    std::function<void(ZvConfirmDialog*)> onResult;
    juce::Label titleLabel;
    juce::TextEditor messageBox;
    ZvActionTextButton first, second, third;
    bool firstChosen = false, secondChosen = false, thirdChosen = false;
    bool ended = false;
};

// The area a dialog is launched at: inset 8 left and 4 top, 16 narrower and 8 lower, never negative.
juce::Rectangle<int> dialogLaunchArea(juce::Rectangle<int> area);
// A key that cancels a dialog: Escape, or the command modifier with ".".
bool isDialogCancelKey(const juce::KeyPress& key);
// Places a dialog's centred title at (8, 8, 384, 22) when there is one; returns the content row (46, else 8).
int placeDialogTitle(juce::Component& dialog, juce::Label& label, const juce::String& title);
// Places a dialog button fitted to its text at height 22 with its right edge at `right`, at most `right` - 8
// wide (never negative); an empty text hides it (width 0). Returns its left edge.
int placeDialogButton(juce::Button& button, int right, int y);
