#pragma once

// ZvDrawingTarget over a juce::Graphics (not owned). Each drawing call first sets the graphics colour to the
// stored colour as truncated bytes. In path mode consecutive segments join into one path; a segment that
// does not start where the last one ended starts a new sub-path, so a skipped segment stays a gap.
//
// Thread: message thread only (paint).

#include "displays/plot/ZvDrawingTarget.h"

#include <juce_graphics/juce_graphics.h>

class ZvGraphicsDrawingTarget : public ZvDrawingTarget
{
public:
    explicit ZvGraphicsDrawingTarget(juce::Graphics& g) : graphics(&g) {}

    void drawText(const std::string& text, double x, double y, int hAlign, int vAlign) override;
    void drawRotatedText(const std::string& text, double x, double y, int vMode, int hMode) override;
    double getTextWidth(const std::string& text) override;
    void drawLine(double x1, double y1, double x2, double y2, bool snap) override;
    void fillDot(double x, double y, double diameter) override;
    void drawRect(const ZvPlotRect& rect) override;
    void fillRect(const ZvPlotRect& rect) override;
    void setColor(const ZvRgba& rgba) override;
    void setLineWidth(double width) override { lineWidth = width; }
    void clipTo(const ZvPlotRect& rect) override;
    void restoreClip() override;
    void beginPath() override;
    void fillPath() override;
    void strokePath() override;
    void setArea(const ZvPlotRect&) override {}

    // The stored colour as the toolkit colour (bytes truncated).
    juce::Colour juceColour() const;

private:
    void applyColour();

    juce::Graphics* graphics;
    double lineWidth = 1.0;
    juce::Path path;
    bool pathActive = false;
    juce::Point<float> pathEnd;
    int savedClips = 0;
};
