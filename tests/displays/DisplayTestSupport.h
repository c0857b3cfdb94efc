#pragma once

// Shared pieces of the display tests: the toolkit set up on the test thread, a clock the test moves, and
// pixel reads from a painted image.

#include "displays/ZvDisplayClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace displaytest
{
class GuiTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

// A clock the test advances by hand; copies share the time.
struct ManualClock
{
    std::shared_ptr<double> seconds = std::make_shared<double>(1000.0);
    void advance(double s) { *seconds += s; }
    ZvDisplayClock clock() const
    {
        auto t = seconds;
        return [t] { return *t; };
    }
};

inline juce::Colour pixel(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y); }

// Rows of column x whose pixel is not the given colour.
inline int rowsNotOf(const juce::Image& image, int x, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        count += image.getPixelAt(x, y) != colour ? 1 : 0;
    return count;
}
}
