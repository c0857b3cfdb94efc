#pragma once

// A grid of hue (across) and brightness (down) cells. Dragging marks a cell and sends a change message;
// releasing the mouse, Return or Escape dismiss the enclosing call-out box; the arrows move the mark,
// wrapping within the row or column. Setting a colour marks its nearest cell and sends nothing.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class ZvHSVSwatchSelector : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int columns = 12;
    static constexpr int rows = 10;
    static constexpr float minBrightness = 0.1f;
    static constexpr float maxBrightness = 0.9f;
    static constexpr float saturation = 0.7f;
    static constexpr float power = 2.5f;

    ZvHSVSwatchSelector();

    // Message thread: the colour of cell (column, row).
    static juce::Colour cellColour(int column, int row);
    // Message thread: the brightness of a row (row 0, at the top, is the brightest).
    static float indexToBrightness(int row);

    // Message thread: marks the cell nearest to the colour and repaints (no change message).
    void setColor(juce::Colour colour);
    juce::Colour getSelectedColour() const { return cellColour(selectedColumn, selectedRow); }
    int getSelectedColumn() const { return selectedColumn; }
    int getSelectedRow() const { return selectedRow; }

    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;

private:
    void select(int column, int row);

    int selectedColumn = 0;
    int selectedRow = 0;
};
