#pragma once

// A test's own connection to the X server: top-level windows for hosts, the tree and properties of the
// editor's windows, pixels of what is on screen (and a PNG of it), and the server's count of windows and
// colormaps over all clients.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

struct _XDisplay;

namespace shellgui
{
class XServerProbe
{
public:
    XServerProbe();
    ~XServerProbe();
    XServerProbe(const XServerProbe&) = delete;
    XServerProbe& operator=(const XServerProbe&) = delete;

    bool isOpen() const { return display != nullptr; }
    // A mapped top-level window with a white background.
    unsigned long createTopLevel(int width, int height);
    void destroy(unsigned long window);
    // The X window of a component on the desktop, or 0.
    static unsigned long windowOf(juce::Component& component);
    unsigned long parentOf(unsigned long window);
    // The window's _XEMBED_INFO carries XEMBED_MAPPED.
    bool announcesXEmbedMapped(unsigned long window);
    // The number of distinct pixel values on screen within `area` of `window` (window coordinates).
    int differentColours(unsigned long window, juce::Rectangle<int> area);
    // The colour the screen shows at (x, y) of `window` (window coordinates).
    juce::Colour pixelAt(unsigned long window, int x, int y);
    // Writes what the screen shows of `window` as a PNG in the working folder; false when it cannot.
    bool saveScreenshot(unsigned long window, const std::string& fileName);
    // The same for `area` of the window only (window coordinates; it must lie on the screen).
    bool saveScreenshot(unsigned long window, const std::string& fileName, juce::Rectangle<int> area);

    // The pointer moved to, pressed or released at a screen position (button 1 left, 2 middle, 3 right).
    void movePointer(int screenX, int screenY);
    void pressButton(int button, bool down);
    // A click (press and release) of the left button at a screen position.
    void click(int screenX, int screenY);
    // Key presses and releases through XTest: every character of `text` (letters, digits, signs, blanks),
    // and one key by its X keysym name ("Return", "Escape", "Tab").
    void typeText(const std::string& text);
    void pressKey(const char* keysymName);
    // One key held down or released ("Alt_L" for an Alt-click).
    void holdKey(const char* keysymName, bool down);
    // The window that holds the X input focus (0 for none, 1 for the pointer root).
    unsigned long focusWindow();
    // The focus window and its ancestors up to the root, each with its name, class and whether it is mapped,
    // for a failure's message.
    std::string describeFocus();
    // True when `window` is `ancestor` or lies below it.
    bool isWithin(unsigned long window, unsigned long ancestor);
    // Where the top-left corner of `window` is on the screen.
    juce::Point<int> screenOrigin(unsigned long window);
    // The viewable children of the root window (top-level windows, window-manager frames among them).
    std::vector<unsigned long> viewableTopLevels();

    struct Resources
    {
        long windows = 0;
        long colormaps = 0;
    };
    // Every client's windows and colormaps, added up; without the client that owns `exceptOwnerOf` when given.
    Resources serverResources(unsigned long exceptOwnerOf = 0);
    // The size of the first window below `window` that another client made (an embedded editor), or empty.
    juce::Rectangle<int> embeddedWindowSize(unsigned long window);
    // What the screen shows of `area` of `window` (the window's coordinates), as RGB.
    juce::Image grab(unsigned long window, juce::Rectangle<int> area);

private:
    // The resource base of the client that made `window`, or 0.
    unsigned long ownerOf(unsigned long window);
    ::_XDisplay* display = nullptr;
};

// The process's resident memory in KiB (0 under the address sanitizer, whose quarantine holds freed memory).
long residentKiB();
}
