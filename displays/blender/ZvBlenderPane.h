#pragma once

// The call-out panel that sets the A/B blend: a percentage readout over a fader between "A" and "B". It
// drives one value of 0 .. 1 through the proxy it owns. While any pane is open, call-out boxes use style
// colour 1 (the first pane to open saves the index, the last to close brings it back). A drag still open
// when the pane goes (the call-out dismissed mid-drag) is ended on the proxy before the proxy is deleted.
// Return, Escape and Ctrl with the full stop dismiss the enclosing call-out box.
//
// Thread: message thread only.

#include "displays/blender/BlenderParameterProxy.h"
#include "displays/blender/GenericControl_nt.h"
#include "displays/blender/ZvBlendControls.h"

#include "widgets/style/ZvColorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ZvBlenderPane : public juce::Component, public juce::KeyListener, public ZvColorSource
{
public:
    // Shows a pane over `proxy` in a call-out box pointing at `area` (in `parent`'s coordinates).
    static void launch(std::unique_ptr<BlenderParameterProxy> proxy, juce::Rectangle<int> area,
                       juce::Component* parent);

    explicit ZvBlenderPane(std::unique_ptr<BlenderParameterProxy> proxy);
    ~ZvBlenderPane() override;

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    juce::Colour GetBaseColor() override;

    ZvBlendFader& getFader() { return fader; }
    ZvBlendReadout& getReadout() { return readout; }
    juce::Label& getLabelA() { return labelA; }
    juce::Label& getLabelB() { return labelB; }
    bool isGestureOpen() const { return gestureOpen; }

private:
    using Forward = std::function<void(double)>;

    std::unique_ptr<BlenderParameterProxy> proxy;
    ZvBlendReadout readout;
    ZvBlendFader fader;
    juce::Label labelA, labelB;
    std::unique_ptr<GenericControl_nt<Forward>> faderTarget, readoutTarget;
    bool gestureOpen = false;
};
