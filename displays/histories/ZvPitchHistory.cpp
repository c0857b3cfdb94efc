#include "displays/histories/ZvPitchHistory.h"

#include "displays/ZvDisplayImages.h"

#include "core/framework/IVekPlugIn.h"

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
    juce::Point<float> previous = at(points.front());
    for (const ZvPitchPoint& p : points)
    {
        const juce::Point<float> here = at(p);
        g.setColour(colour.withAlpha(model.levelAlpha(trace == 1 ? p.level1 : p.level2)));
        g.drawLine({ previous, here }, 4.0f);
        previous = here;
    }
}
