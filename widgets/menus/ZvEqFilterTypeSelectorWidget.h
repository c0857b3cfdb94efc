#pragma once

// A glossy menu widget that shows the selected filter shape as an icon (bell, low shelf, high shelf,
// low-pass, high-pass, band-pass); any other selection reads "RIAA".
//
// Threads: message thread only.

#include "widgets/menus/ZvPopupMenuWidget.h"

class ZvEqFilterTypeSelectorWidget : public ZvPopupMenuWidget
{
public:
    static constexpr int kNumIcons = 6;
    static constexpr int kIconWidth = 119;
    static constexpr int kIconHeight = 44;

    // Message thread: the icon of a shape (drawn once per process), null out of range.
    static juce::Image getIcon(int index);

    void paint(juce::Graphics& g) override;
};
