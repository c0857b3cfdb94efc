#pragma once

// The system colour panel as a colour picker: the shared NSColorPanel sends its colour changes (device RGB
// with alpha) to `colourChanged`, and its closing to `closed`. One picker drives the panel at a time.
//
// Threads: the main (message) thread only.

#include <functional>
#include <memory>

class ZvColorSelectorMacSystem
{
public:
    struct Colour
    {
        float red = 0.0f;
        float green = 0.0f;
        float blue = 0.0f;
        float alpha = 1.0f;
    };

    // Main thread: takes the panel (action colorChanged: and this picker's target) and brings it forward.
    ZvColorSelectorMacSystem(std::function<void(Colour)> colourChanged, std::function<void()> closed);
    // Main thread: clears the panel's action and target and orders it out.
    ~ZvColorSelectorMacSystem();
    ZvColorSelectorMacSystem(const ZvColorSelectorMacSystem&) = delete;
    ZvColorSelectorMacSystem& operator=(const ZvColorSelectorMacSystem&) = delete;

    // Main thread: the panel shows `colour` (device RGBA).
    void setColor(Colour colour);
    // Main thread: the panel's colour in device RGBA.
    Colour getPanelColor() const;
    // Main thread: alpha shown; the panel brought forward.
    void show();
    // Main thread: the panel ordered out (its close notice reaches `closed`).
    void close();

    // Main thread: what the panel's target does on a colour change and on the panel's closing.
    void panelColourChanged();
    void panelClosing();

private:
    std::function<void(Colour)> colourChanged;
    std::function<void()> closed;
    void* target = nullptr; // ZvColorSelectorTarget
};
