#pragma once

// A flat, text-only menu widget: an optional title before the label, an up/down arrow while the mouse is
// over it (or always), an optional pill behind the text. A click opens the menu at once.
//
// Threads: message thread only.

#include "widgets/menus/ZvPopupMenuWidget.h"

class ZvFlatPopupMenuWidget : public ZvPopupMenuWidget
{
public:
    // Message thread: `title` becomes the component name and leads every item text.
    explicit ZvFlatPopupMenuWidget(const juce::String& title = {});

    // Message thread: draws the arrow even when the mouse is not over the widget.
    void SetFlatStyleFlag(bool alwaysShow);
    bool GetFlatStyleFlag() const { return alwaysShowArrow; }
    // Message thread: draws a pill behind the text; repaints on a change.
    void SetPillBackground(bool on);
    bool GetPillBackground() const { return pillBackground; }
    void SetPillColours(juce::Colour selected, juce::Colour first);

    // Message thread: the title followed by the label.
    juce::String getItemText(int index) const override;
    // Message thread: the widest item text plus room for the arrow and the pill; `height` 0 takes 0.7 x the
    // drawing height (the widget's own font when it has one).
    float computeIdealWidth(float height);
    void SizeToContent(int height) override;
    bool IsMouseOver() const { return mouseOver; }

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    bool arrowShown() const;
    void drawPill(juce::Graphics& g);

    juce::Colour pillColours[2]{juce::Colour(255, 255, 255), juce::Colour(0xffd3d3d3)};
    bool mouseOver = false;
    bool alwaysShowArrow = false;
    bool pillBackground = false;
};
