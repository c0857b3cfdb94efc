#include "displays/ZvDisplayFonts.h"

#include <juce_graphics/juce_graphics.h>

// Until the widget library's font settings are linked in, the plain style and size 11.
int zvDisplayFontStyleFlags() { return juce::Font::plain; }
int zvDisplayWidgetFontSize() { return 11; }
