#pragma once

// A menu laid out as one column of equal cells: a press or a drag selects the cell under the mouse (held to
// the first and last cell), Home and the arrow keys step with one wrap and leave the key to the parent too.
//
// Threads: message thread only.

#include "widgets/menus/ZvPopupMenuWidget.h"

class ZvFlatMenuGridWidget : public ZvPopupMenuWidget
{
public:
    ZvFlatMenuGridWidget();

    // Message thread: the cell under a y position, held to [0, count - 1]; -1 without items.
    int cellAt(float y) const;

    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    void selectCell(const juce::MouseEvent& e);

    bool pressActive = false;
    bool pressTouch = false;
};
