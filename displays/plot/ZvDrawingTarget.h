#pragma once

// An abstract vector drawing surface in double-precision pixel coordinates. The graph plotter draws through
// it; ZvGraphicsDrawingTarget draws into a juce::Graphics. Every operation does nothing in the base except
// setColor, which stores the colour.
//
// Thread: message thread only (paint), like the graphics it draws into.

#include <string>

struct ZvRgba
{
    double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
    bool operator==(const ZvRgba&) const = default;
};

// A rectangle in the order the plotter keeps it: top, left, bottom, right.
struct ZvPlotRect
{
    double top = 0.0, left = 0.0, bottom = 0.0, right = 0.0;
    bool operator==(const ZvPlotRect&) const = default;
};

class ZvDrawingTarget
{
public:
    virtual ~ZvDrawingTarget() = default;

    // hAlign 0 left, 1 centre, 2 right of x; vAlign 0 top, 1 centre, 2 bottom at y.
    virtual void drawText(const std::string& text, double x, double y, int hAlign, int vAlign);
    // Text turned a quarter left (reading upward); vMode places it across x, hMode along y.
    virtual void drawRotatedText(const std::string& text, double x, double y, int vMode, int hMode);
    // The same as drawRotatedText.
    virtual void drawRotatedLabel(const std::string& text, double x, double y, int vMode, int hMode);
    virtual double getTextWidth(const std::string& text);
    // snap puts each coordinate on a pixel centre.
    virtual void drawLine(double x1, double y1, double x2, double y2, bool snap);
    virtual void fillDot(double x, double y, double diameter);
    virtual void drawRect(const ZvPlotRect& rect);
    virtual void fillRect(const ZvPlotRect& rect);
    virtual void setColor(const ZvRgba& rgba);
    virtual void setLineWidth(double width);
    // Saves the clip and narrows it; restoreClip brings the saved one back.
    virtual void clipTo(const ZvPlotRect& rect);
    virtual void restoreClip();
    // Between beginPath and strokePath, drawLine adds to one path instead of drawing.
    virtual void beginPath();
    virtual void fillPath();
    virtual void strokePath();
    virtual void setArea(const ZvPlotRect& rect);

    const ZvRgba& getColor() const { return colour; }
    // A stroked path is filled first (at 30 % of the colour's alpha) when set.
    void setFillBeforeStroke(bool flag) { fillBeforeStroke = flag; }
    bool getFillBeforeStroke() const { return fillBeforeStroke; }

protected:
    ZvRgba colour;
    bool fillBeforeStroke = false;
};
