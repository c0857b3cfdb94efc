#pragma once

// The search field of the preset browser: a text editor with a round clear button at its right end, shown
// while there is text; Escape clears the text.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZvSearchTextEditor : public juce::TextEditor, public juce::TextEditor::Listener
{
public:
    class ClearButton : public juce::Component
    {
    public:
        explicit ClearButton(ZvSearchTextEditor& owner) : editor(owner) {}
        void mouseDown(const juce::MouseEvent&) override;
        void paint(juce::Graphics& g) override;

    private:
        ZvSearchTextEditor& editor;
    };

    ZvSearchTextEditor();
    ~ZvSearchTextEditor() override;

    // Message thread: run after each text change (after the clear button was shown or hidden).
    void setTextChangedHandler(std::function<void()> handler) { onTextChanged = std::move(handler); }

    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void resized() override;

    ClearButton& getClearButton() { return clearButton; }

private:
    ClearButton clearButton;
    std::function<void()> onTextChanged;
};
