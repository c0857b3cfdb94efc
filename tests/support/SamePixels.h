#pragma once

// Whether two images hold the same pixels (an invalid image matches nothing).
#include <juce_graphics/juce_graphics.h>

namespace zvtest
{
inline bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}
} // namespace zvtest
