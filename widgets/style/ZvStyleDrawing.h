#pragma once

// Drawing routines shared by many widgets: the recessed display frame and the shaded button face.
//
// Threads: message thread only (they draw into the given context).

#include <juce_graphics/juce_graphics.h>

class ZvWidget;

// A recessed three-pixel frame inside `area`; with `fill`, the inner rectangle is filled with `fillColour`.
void drawDisplayBezel(juce::Graphics& g, juce::Rectangle<int> area, bool fill, juce::Colour fillColour);
// The displays' form: style 1 fills the inner rectangle, any other style draws the frame only.
void drawDisplayBezel(ZvWidget* widget, juce::Graphics& g, juce::Rectangle<int> area, int style, juce::Colour colour);

// A face shaded row by row toward white (or darkened when pressed), then a one-pixel outline.
void drawButtonFace(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour base, bool pressed, bool soft,
                    juce::Colour outline);

// The physical pixel scale of a graphics context (2 for a doubled display).
float getContextPixelScale(juce::Graphics& g);
