/*
 * Stands in for a real drawing surface so that a test can compare what was drawn, and in what
 * order. The overrides that draw, clip or change state go through add, which appends a Call to one
 * public list; of and texts then copy matching entries out of it. Two overrides leave no entry:
 * setColor only updates the state that later entries copy, and getTextWidth only answers a number.
 */
#pragma once

// A drawing target that records every call with its arguments and the colour in force.

#include "displays/plot/ZvDrawingTarget.h"

#include <string>
#include <vector>

namespace plottest
{
struct Call
{
    std::string op;
    std::vector<double> args;
    std::string text;
    ZvRgba colour;
};

class RecordingDrawingTarget : public ZvDrawingTarget
{
public:
    void drawText(const std::string& t, double x, double y, int h, int v) override { add("text", { x, y, double(h), double(v) }, t); }
    void drawRotatedText(const std::string& t, double x, double y, int v, int h) override { add("rotated", { x, y, double(v), double(h) }, t); }
    // Fixed at 5 per byte, so that layouts do not depend on installed fonts: "ab" is 10 wide.
    double getTextWidth(const std::string& t) override { return 5.0 * double(t.size()); }
    void drawLine(double x1, double y1, double x2, double y2, bool snap) override { add("line", { x1, y1, x2, y2, snap ? 1.0 : 0.0 }); }
    void fillDot(double x, double y, double d) override { add("dot", { x, y, d }); }
    void drawRect(const ZvPlotRect& r) override { add("rect", { r.top, r.left, r.bottom, r.right }); }
    void fillRect(const ZvPlotRect& r) override { add("fillRect", { r.top, r.left, r.bottom, r.right }); }
    // The base class keeps the colour, and add copies it at the moment of each later call.
    void setColor(const ZvRgba& c) override { ZvDrawingTarget::setColor(c); }
    void setLineWidth(double w) override { add("lineWidth", { w }); }
    void clipTo(const ZvPlotRect& r) override { add("clip", { r.top, r.left, r.bottom, r.right }); }
    void restoreClip() override { add("restoreClip", {}); }
    void beginPath() override { add("beginPath", {}); }
    void fillPath() override { add("fillPath", {}); }
    void strokePath() override { add("strokePath", {}); }
    void setArea(const ZvPlotRect& r) override { add("area", { r.top, r.left, r.bottom, r.right }); }

    std::vector<Call> of(const std::string& op) const
    {
        std::vector<Call> found;
        for (const auto& c : calls)
            if (c.op == op)
                found.push_back(c);
        return found;
    }
    // Rotated text is stored under another op and is left out here; of("rotated") returns it.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> found;
        for (const auto& c : calls)
            if (c.op == "text")
                found.push_back(c.text);
        return found;
    }

    std::vector<Call> calls;

private:
    void add(const char* op, std::vector<double> args, std::string t = {})
    {
        calls.push_back({ op, std::move(args), std::move(t), colour });
    }
};
}
