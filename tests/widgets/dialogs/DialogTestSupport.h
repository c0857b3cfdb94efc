#pragma once

// Pieces of the dialog and picker tests: running what the toolkit queued (clicks, dismissals, the modal
// manager's clean-up) on the test's own thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace zvdialogtest
{
// Delivers every message queued so far (and those they queue), then returns.
inline void pump()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {}
}
} // namespace zvdialogtest

#include "widgets/dialogs/ZvStringRequestDialog.h"
#include "widgets/style/ZvColorSource.h"

#include <vector>

namespace zvdialogtest
{
// A window of this module on the X display (Xvfb in the tests), in the editor's colour.
class TopWindow : public juce::Component, public ZvColorSource
{
public:
    explicit TopWindow(juce::Rectangle<int> bounds = {20, 20, 640, 420})
    {
        setBounds(bounds);
        addToDesktop(0);
        setVisible(true);
        pump();
    }
    juce::Colour GetBaseColor() override { return juce::Colour(38, 57, 71); }
    void paint(juce::Graphics& g) override { g.fillAll(GetBaseColor()); }
};

// A click of the left button at a point of `window` (its coordinates), through its peer as X would send it.
inline void clickAt(juce::Component& window, juce::Point<float> pos)
{
    auto* peer = window.getPeer();
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, pos,
                           juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f, now);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, pos, juce::ModifierKeys::noModifiers,
                           juce::MouseInputSource::defaultPressure, 0.0f, now + 10);
    pump();
}
} // namespace zvdialogtest

namespace zvdialogtest
{
// The width of a dialog button fitted to `text` at height 22.
inline int fitted(const juce::String& text)
{
    juce::TextButton probe(text);
    probe.changeWidthToFitText(22);
    return probe.getWidth();
}

// The header's "Save Preset As" request over `categories` (the second selected); onResult is the test's.
inline ZvStringRequestDialogParams saveAsRequest(const std::vector<ZvPopupMenuItem>* categories)
{
    ZvStringRequestDialogParams p;
    p.title = "Save Preset As";
    p.prompt = "Name:";
    p.initialText = "Warm Low";
    p.okText = "Save";
    p.cancelText = "Cancel";
    p.selectorLabel = "Category:";
    p.selectorItems = categories;
    p.selectorIndex = 1;
    return p;
}
} // namespace zvdialogtest
