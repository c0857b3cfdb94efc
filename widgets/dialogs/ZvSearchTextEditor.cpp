/*
 * Keeps the clear button in step with the text by having the editor listen to itself. Typing, the
 * button and Escape all arrive at textEditorTextChanged, which updates the button before it runs
 * the handler.
 */
#include "widgets/dialogs/ZvSearchTextEditor.h"

#include <algorithm>

// The true sends the change message, without which the button would stay visible over an empty
// field.
void ZvSearchTextEditor::ClearButton::mouseDown(const juce::MouseEvent&) { editor.setText({}, true); }

void ZvSearchTextEditor::ClearButton::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(juce::Colour::greyLevel(0.8f));
    g.fillRoundedRectangle(bounds, bounds.getWidth() / 2.0f);
    const auto inner = bounds.reduced(4.0f);
    g.setColour(juce::Colours::white);
    g.drawLine(inner.getX(), inner.getY(), inner.getRight(), inner.getBottom(), 2.0f);
    g.drawLine(inner.getRight(), inner.getY(), inner.getX(), inner.getBottom(), 2.0f);
}

ZvSearchTextEditor::ZvSearchTextEditor() : clearButton(*this)
{
    addChildComponent(clearButton);
    addListener(this);
}

ZvSearchTextEditor::~ZvSearchTextEditor() { removeListener(this); }

void ZvSearchTextEditor::textEditorTextChanged(juce::TextEditor&)
{
    clearButton.setVisible(!isEmpty());
    if (onTextChanged)
        onTextChanged();
}

void ZvSearchTextEditor::textEditorEscapeKeyPressed(juce::TextEditor&) { setText({}, true); }

void ZvSearchTextEditor::resized()
{
    juce::TextEditor::resized();
    const auto inner = getLocalBounds().reduced(4);
    // A 200 by 24 field leaves 192 by 16 inside, so the button is 16 square at (180, 4). The
    // square shape is what makes paint's rounded rectangle a circle.
    const int side = std::max(0, std::min(inner.getWidth(), inner.getHeight()));
    clearButton.setBounds(inner.getRight() - side, inner.getY(), side, side);
}
