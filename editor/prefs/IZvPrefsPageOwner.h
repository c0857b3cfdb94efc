#pragma once

// What the preferences page needs of the call-out that hosts it (ZvPluginLogoView): the size of a page, the
// editor it was opened for and the colour source whose base colour fills the page.
//
// Threads: message thread only, every operation.

#include <juce_graphics/juce_graphics.h>

class IZvPlugInUI;
class ZvColorSource;

class IZvPrefsPageOwner
{
public:
    virtual ~IZvPrefsPageOwner() = default;
    // Message thread: (width, height) of one page.
    virtual juce::Point<int> getPageSize() = 0;
    // Message thread: the editor the call-out was opened for (not owned); nullptr when none.
    virtual IZvPlugInUI* getPlugInUI() = 0;
    // Message thread: the owner's colour source (not owned).
    virtual ZvColorSource& getPageColorSource() = 0;
};
