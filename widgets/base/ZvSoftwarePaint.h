#pragma once

// Paints the toolkit's software renderer does with more work than they need, done on its current state with
// the same pixels: a path filled with its coverage worked out over a few rows of the clip only, and an opaque
// picture copied row by row. Each returns false where it cannot give the toolkit's pixels (another renderer,
// a rotation, a clip that is not a list of rectangles, a see-through fill, pictures of different formats); the
// caller then paints through the Graphics as usual.
//
// Thread: the thread that paints.

#include <juce_graphics/juce_graphics.h>

#include <memory>

// Fills `path` with the current colour, as Graphics::fillPath does, where every pixel it covers lies in the
// rows of `area` (in the Graphics' own coordinates, as wide as the clip).
bool zvFillPathWithinRows(juce::Graphics& g, const juce::Path& path, juce::Rectangle<int> area);

// The same for many paths on one Graphics, what each fill needs looked up once.
class ZvRowFills
{
public:
    explicit ZvRowFills(juce::Graphics& g);
    ~ZvRowFills();
    ZvRowFills(const ZvRowFills&) = delete;
    ZvRowFills& operator=(const ZvRowFills&) = delete;

    bool fill(const juce::Path& path, juce::Rectangle<int> area);

private:
    struct Scratch;
    juce::Graphics& g;
    juce::LowLevelGraphicsSoftwareRenderer* renderer;
    std::unique_ptr<Scratch> scratch;
};

// The pixel format the Graphics paints into, or UnknownFormat for another renderer.
juce::Image::PixelFormat zvPaintedFormat(juce::Graphics& g);

// Draws `picture` at (x, y) as Graphics::drawImageAt does, by copying rows: the picture has no see-through
// pixel (an RGB picture, or an ARGB one with the property "withoutAlpha") and the format painted into.
bool zvCopyOpaqueImage(juce::Graphics& g, const juce::Image& picture, int x, int y);
