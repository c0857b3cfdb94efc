#pragma once

// The look and feel of every editor, on the toolkit's V3 look: buttons, toggles, tick boxes, linear sliders,
// tooltips, call-out boxes, key-mapping buttons and scroll bars. One instance per process.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

// A component may choose where its tooltip shows.
class IZvToolTipPositioner
{
public:
    struct TooltipPosition
    {
        bool valid = false;
        int centreX = 0;
        int yBelow = 0;
        int yAbove = 0;
    };
    virtual ~IZvToolTipPositioner() = default;
    // Message thread: the position for a tip of that size, in screen coordinates.
    virtual TooltipPosition getTooltipPosition(int tipWidth, int tipHeight) = 0;
};

class ZvLookAndFeel : public juce::LookAndFeel_V3
{
public:
    ZvLookAndFeel();

    // Message thread: the process-wide instance (created on first call).
    static ZvLookAndFeel& getInstance();
    // Message thread: makes the instance the toolkit's default look and feel (the toolkit's own is V4).
    static void makeDefault();
    // Message thread: gives the toolkit back its own default (before the instance goes at unload).
    static void releaseDefault();

    // Message thread: sans-serif text uses `family` (kept when empty: the toolkit's own choice).
    void useSansSerifFamily(const juce::String& family);
    // Sans-serif regular and bold come from the faces made ahead (ZvFontWarmUp) when there are some.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font&) override;

    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override;
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;
    void drawLinearSliderBackground(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                    juce::Slider&) override;
    void drawLinearSliderThumb(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                               juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawCallOutBoxBackground(juce::CallOutBox&, juce::Graphics&, const juce::Path&,
                                  juce::Image& cachedImage) override;
    void drawKeymapChangeButton(juce::Graphics&, int width, int height, juce::Button&,
                                const juce::String& keyDescription) override;

    // Message thread: finds the component under a screen point (the desktop's unless replaced, for tests).
    std::function<juce::Component*(juce::Point<int>)> componentAt;

private:
    juce::String sansFamily;
};

// A soft drop shadow along one edge: edge 0 darkens the top (wide strip) or left (tall strip), other values
// the bottom or right. Clicks pass through it.
class ZvShadower : public juce::Component
{
public:
    explicit ZvShadower(int edge);
    void paint(juce::Graphics& g) override;

private:
    int edge;
};
