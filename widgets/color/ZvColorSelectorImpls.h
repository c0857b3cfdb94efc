#pragma once

// The two picker implementations: the toolkit's colour selector (alpha, preview, RGB sliders and colour
// space; 300 x 300) and the hue and brightness grid, each shown in a call-out box that a click outside
// closes. The box does not own the picker's component; closing it leaves the picker ready for the next click.
//
// Threads: message thread only.

#include "widgets/color/ZvColorSelector.h"
#include "widgets/color/ZvHSVSwatchSelector.h"

#include <juce_gui_extra/juce_gui_extra.h>

class ZvCallOutBox;

// Shared part: the open box and the routes back to the front end.
class ZvColorSelectorCallOutImpl : public ZvColorSelectorImplInterface,
                                   public juce::ChangeListener,
                                   public juce::ComponentListener
{
public:
    ZvColorSelectorCallOutImpl(ZvColorSelector& frontEnd, juce::Component& content);
    ~ZvColorSelectorCallOutImpl() override;

    void colourChanged(juce::Colour colour) override { frontEnd.colourChangedStep(colour); }
    void closed() override { frontEnd.detachStep(); }
    void show(juce::Rectangle<int> area, juce::Component* anchor) override;
    void close() override;
    void componentBeingDeleted(juce::Component& component) override;

    // Message thread: the open box, null when closed.
    ZvCallOutBox* getBox() const { return box; }

protected:
    ZvColorSelector& frontEnd;

private:
    void forgetBox();

    juce::Component& content;
    ZvCallOutBox* box = nullptr;
};

class ZvColorSelectorJUCE : public ZvColorSelectorCallOutImpl
{
public:
    // The alpha slider, the colour at the top, the RGB sliders and the colour space (the toolkit's bit values).
    static constexpr int kSelectorFlags = juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop
                                          | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace;

    explicit ZvColorSelectorJUCE(ZvColorSelector& frontEnd);
    ~ZvColorSelectorJUCE() override;
    void setColor(juce::Colour colour) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    juce::ColourSelector& getSelector() { return selector; }

private:
    juce::ColourSelector selector;
};

class ZvColorSelectorSwatch : public ZvColorSelectorCallOutImpl
{
public:
    explicit ZvColorSelectorSwatch(ZvColorSelector& frontEnd);
    ~ZvColorSelectorSwatch() override;
    void setColor(juce::Colour colour) override { grid.setColor(colour); }
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    ZvHSVSwatchSelector& getGrid() { return grid; }

private:
    ZvHSVSwatchSelector grid;
};
