#include "displays/histories/ZvPitchHistory.h"

#include "displays/ZvDisplayImages.h"

#include "core/framework/IVekPlugIn.h"

#include <algorithm>
#include <cmath>

ZvPitchHistory::ZvPitchHistory(double historySeconds) : model(historySeconds)
{
    background = zvDisplayResourceImage("UI_DIsplayWindow.png");
    setBufferedToImage(false);
}

ZvPitchHistory::~ZvPitchHistory() = default;

void ZvPitchHistory::SetDataSource(unsigned int index, const void* record)
{
    if (index == 0)
        source = static_cast<const VekMeterRecord*>(record);
}

void ZvPitchHistory::ParameterChanged()
{
    if (model.tick(source, clock ? clock() : 0.0))
        ParameterStateChanged();
}

void ZvPitchHistory::resized()
{
    ClearPaintCache();
    ParameterStateChanged();
}

void ZvPitchHistory::paint(juce::Graphics& g)
{
    if (!DrawPaintCache(g))
    {
        zvDrawDisplayWindow(g, background, getLocalBounds());
        return;
    }
    drawTrace(g, 1);
    drawTrace(g, 2);
}

void ZvPitchHistory::drawTrace(juce::Graphics& g, int trace)
{
    const auto& points = model.getPoints();
    if (points.empty())
        return;
    const juce::Rectangle<int> b = GetDrawingBounds();
    const juce::Colour colour = trace == 1 ? juce::Colour(0, 255, 0) : juce::Colour(255, 255, 0);
    const auto at = [&](const ZvPitchPoint& p) {
        return juce::Point<float>(float(model.pointX(p.time, b)),
                                  float(model.pointY(trace == 1 ? p.frequency1 : p.frequency2, b)));
    };
    const juce::Rectangle<int> visible = g.getClipBounds();
    juce::Point<float> previous = at(points.front());
    for (const ZvPitchPoint& p : points)
    {
        const juce::Line<float> line(previous, at(p));
        previous = line.getEnd();
        const juce::Colour shade = colour.withAlpha(model.levelAlpha(trace == 1 ? p.level1 : p.level2));
        // A see-through segment changes no pixel. Each other one is filled under a clip of its own rows: the
        // toolkit sizes a path's coverage by the clip's rows, all of the plot's otherwise. The rows keep the clip's
        // full width, where the toolkit stops a path's right edges.
        const int top = int(std::floor(std::min(line.getStartY(), line.getEndY()))) - 4;
        const int bottom = int(std::ceil(std::max(line.getStartY(), line.getEndY()))) + 4;
        const auto area = juce::Rectangle<int>(visible.getX(), top, visible.getWidth(), bottom - top);
        if (shade.isTransparent() || !area.intersects(visible))
            continue;
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(area);
        g.setColour(shade);
        g.drawLine(line, 4.0f);
    }
}
