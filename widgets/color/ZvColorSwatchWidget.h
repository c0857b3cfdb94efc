#pragma once

// A swatch that shows a colour and opens the shared colour picker when clicked; each pick that changes the
// colour is stored, painted and reported. Destroying the swatch that the picker serves closes the picker;
// the last swatch to go releases the shared picker.
//
// Threads: message thread only.

#include "widgets/base/ZvWidget.h"
#include "widgets/color/ZvColorSelector.h"

#include <functional>

class ZvColorSwatchWidget : public ZvWidget, public juce::ChangeListener, public ZvColorSwatchInterface
{
public:
    explicit ZvColorSwatchWidget(juce::Colour colour);
    ~ZvColorSwatchWidget() override;

    juce::Colour GetColor() const { return colour; }
    void SetColorChangedHandler(std::function<void(ZvColorSwatchWidget*)> handler)
    {
        onColorChanged = std::move(handler);
    }
    // Message thread: repaints when it changes.
    void SetShowBorder(bool on);
    // Message thread: the alpha at which the colour is painted (0.6 at first); always repaints.
    void SetCornerSize(float alpha);
    float GetFillAlpha() const { return fillAlpha; }

    void colourPicked() override;
    void refresh() override { repaint(); }
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}

    // Message thread: opens the shared picker (made at the first click) on this swatch's colour.
    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    // Message thread: swatches alive in the module.
    static int liveSwatchCount();

private:
    juce::Colour colour;
    bool showBorder = false;
    float fillAlpha = 0.6f;
    std::function<void(ZvColorSwatchWidget*)> onColorChanged;
};
