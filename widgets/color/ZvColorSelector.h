#pragma once

// The colour picker shared by every swatch of the module. Its kind chooses the implementation: 0 and 1 the
// toolkit's colour selector, 2 the hue and brightness grid, any other kind none. The picker reports each
// pick to its target (the swatch that opened it); a closed picker forgets its target. The shared picker is
// made at the first click on a swatch and released when the last swatch goes or the module unloads.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZvColorSelector;

// What a picker reports to (implemented by the swatch).
class ZvColorSwatchInterface
{
public:
    virtual ~ZvColorSwatchInterface() = default;
    // Message thread: take the shared picker's current colour.
    virtual void colourPicked() = 0;
    // Message thread: repaint.
    virtual void refresh() = 0;
};

class ZvColorSelectorImplInterface
{
public:
    virtual ~ZvColorSelectorImplInterface() = default;
    // Message thread: shows the colour without reporting it.
    virtual void setColor(juce::Colour colour) = 0;
    // Message thread: a pick, reported to the front end.
    virtual void colourChanged(juce::Colour colour) = 0;
    // Message thread: the picker closed; the front end forgets its target.
    virtual void closed() = 0;
    // Message thread: opens the picker pointing at `area` of `anchor` (screen coordinates without one).
    virtual void show(juce::Rectangle<int> area, juce::Component* anchor) = 0;
    // Message thread: closes an open picker.
    virtual void close() = 0;
};

class ZvColorSelector
{
public:
    // Message thread: kind 3 (none) first, then the kind's implementation.
    explicit ZvColorSelector(int kind);
    ~ZvColorSelector();

    // Message thread: a different kind replaces the implementation (the old one is closed and deleted).
    void setKind(int kind);
    int getKind() const { return kind; }
    ZvColorSelectorImplInterface* getImplementation() const { return implementation.get(); }

    void setColor(juce::Colour colour);
    juce::Colour getColor() const { return colour; }
    // Message thread: a different target; the old one gets its refresh first.
    void setTarget(ZvColorSwatchInterface* target);
    ZvColorSwatchInterface* getTarget() const { return target; }
    // Message thread: the target is being destroyed: forget it and close the picker.
    void targetGoingAway(ZvColorSwatchInterface* target);

    // Message thread, from an implementation: stores the colour and tells the target.
    void colourChangedStep(juce::Colour colour);
    // Message thread, from an implementation: refreshes and forgets the target.
    void detachStep();

    // Message thread: `screenArea` turned into the anchor's coordinates when there is an anchor.
    void show(juce::Rectangle<int> screenArea, juce::Component* anchor);
    void close();

    // Message thread: the shared picker, or null before the first click.
    static ZvColorSelector* getShared();
    // Message thread: the shared picker, made with the "global_color_picker" setting when there is none.
    static ZvColorSelector& getOrCreateShared();
    // Message thread: deletes the shared picker (its open box closes); safe without one.
    static void releaseShared();

private:
    int kind = 3;
    std::unique_ptr<ZvColorSelectorImplInterface> implementation;
    juce::Colour colour{0x00000000};
    ZvColorSwatchInterface* target = nullptr;
};
