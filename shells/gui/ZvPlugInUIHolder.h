#pragma once

// The part of the shell's view that shows the plug-in's editor, in a viewport (not owned), centred when the
// editor is narrower than the holder.
//
// Threads: message thread only.

#include "widgets/style/ZvColorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IZvPlugInUI;

class ZvPlugInUIHolder : public juce::Component, public ZvColorSource
{
public:
    ZvPlugInUIHolder();
    ~ZvPlugInUIHolder() override;

    // Message thread: shows `editor` (not owned; nullptr shows nothing).
    void setPlugInUI(IZvPlugInUI* editor);
    IZvPlugInUI* getPlugInUI() const { return shown; }
    // Message thread: the 30 Hz tick, passed to the shown editor.
    void updateMeters();

    juce::Colour GetBaseColor() override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    juce::Viewport viewport;
    IZvPlugInUI* shown = nullptr;
};
