#pragma once

// Free drawing routines of the widgets' paint code: header glyphs, arrows, level bars, pill buttons, rounded
// rectangles with chosen corners and text shortening.
//
// Threads: message thread only.

#include <juce_graphics/juce_graphics.h>

void drawPreviousGlyph(juce::Graphics& g, juce::Rectangle<int> area);
void drawNextGlyph(juce::Graphics& g, juce::Rectangle<int> area);
void drawUndoGlyph(juce::Graphics& g, juce::Rectangle<int> area);
void drawRedoGlyph(juce::Graphics& g, juce::Rectangle<int> area);
void drawUpDownArrows(juce::Graphics& g, juce::Rectangle<float> area);

void drawLevelBar(juce::Graphics& g, juce::Rectangle<int> area, float proportion, juce::Colour fill);
void drawFlatLevelBar(juce::Graphics& g, juce::Rectangle<int> area, float proportion, juce::Colour fill);
void drawCentredLevelBar(juce::Graphics& g, juce::Rectangle<int> area, float proportion, juce::Colour fill);

// `squareCorners`: bit 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right are square.
void drawPillButton(juce::Graphics& g, int squareCorners, juce::Rectangle<float> area, juce::Colour top,
                    juce::Colour bottom, juce::Colour text, const juce::String& label, int lines, bool bold,
                    bool italic);
void drawBevelledPillButton(juce::Graphics& g, int squareCorners, juce::Rectangle<float> area, juce::Colour top,
                            juce::Colour bottom, juce::Colour text, const juce::String& label, int lines,
                            bool bold, bool italic);

// `roundedCorners`: bit 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right are rounded.
juce::Path roundedRectangleCorners(juce::Rectangle<float> area, float corner, int roundedCorners);
void fillRoundedRectangleCorners(juce::Graphics& g, juce::Rectangle<float> area, float corner, int roundedCorners);
void strokeRoundedRectangleCorners(juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness,
                                   int roundedCorners);

// Drops the last space or lower-case vowel while too wide, then trailing characters (plus "…" when asked);
// true when the text changed.
bool abbreviateText(juce::String& text, float maxWidth, const juce::Font& font, bool addEllipsis);
