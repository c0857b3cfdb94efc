/*
 * Places the tick table's labels along the area with the law the meter bar uses, then draws them.
 * placements decides which labels fit and where, measuring with the same labelFont that draw sets,
 * so the measured and the drawn text agree. Without a table or with an empty area it returns no
 * labels.
 */
#include "displays/meters/ZvMeterScaleRenderer.h"

#include "displays/ZvDisplayFonts.h"

#include <cmath>

ZvMeterScaleRenderer::ZvMeterScaleRenderer(juce::Rectangle<int> area) { layout(area); }

void ZvMeterScaleRenderer::layout(juce::Rectangle<int> area)
{
    bounds = area;
    vertical = area.getWidth() < area.getHeight();
}

juce::Font ZvMeterScaleRenderer::labelFont() const
{
    // A vertical scale takes its font height from the width, 15 pixels for a width of 31; a
    // horizontal one uses its full height.
    const float height = vertical ? float(bounds.getWidth()) * 15.0f / 31.0f : float(bounds.getHeight());
    return juce::Font(std::max(height, 0.0f), zvDisplayFontStyleFlags());
}

std::vector<ZvMeterScaleRenderer::Placement> ZvMeterScaleRenderer::placements() const
{
    std::vector<Placement> out;
    if (tickTable == nullptr || bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return out;
    const juce::Font font = labelFont();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    if (vertical)
    {
        const int centreX = (w + 2 * x) / 2;
        const int half = int(font.getHeight() * 0.5f);
        int previousBaseline = 0;
        for (int i = 0; i < tickTable->count; ++i)
        {
            const ZvMeterTick& tick = tickTable->ticks[i];
            if (tick.label == nullptr || tick.label[0] == 0)
                continue;
            const int Y = y + h - law.pos(tick.level, h);
            // Breaking at the first label that reaches below the area relies on ticks running from
            // high to low levels, so that Y grows. With half = 7, a label at Y = 20 has baseline
            // 27, and the next needs Y of at least 36.
            if (Y + half > y + h)
                break;
            if (Y - half < previousBaseline + 2)
                continue;
            const juce::String label(tick.label);
            out.push_back({ label, centreX - font.getStringWidth(label) / 2, Y + half });
            previousBaseline = Y + half;
        }
        return out;
    }
    const int baseline = int(std::lround(y + h / 2.0 + font.getAscent() / 2.0)) - 1;
    // Labels are placed from right to left, and this start value lets the first one pass. A
    // 20-pixel label centred at 100 begins at 90, so the next of that width must be centred at 78
    // or less.
    int previousLeft = 32767;
    for (int i = 0; i < tickTable->count; ++i)
    {
        const ZvMeterTick& tick = tickTable->ticks[i];
        if (tick.label == nullptr || tick.label[0] == 0)
            continue;
        const juce::String label(tick.label);
        const int X = x + law.pos(tick.level, w);
        const int width = font.getStringWidth(label);
        if (X - width / 2 < x)
            break;
        if (X + width / 2 <= previousLeft - 2)
        {
            out.push_back({ label, X - width / 2, baseline });
            previousLeft = X - width / 2;
        }
    }
    return out;
}

void ZvMeterScaleRenderer::draw(juce::Graphics& g) const
{
    g.setColour(textColour);
    g.setFont(labelFont());
    for (const Placement& p : placements())
        g.drawSingleLineText(p.label, p.x, p.baseline, juce::Justification::left);
    g.setColour(juce::Colours::transparentBlack);
}
