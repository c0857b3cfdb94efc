/*
 * Builds the recessed frame and the button shading from one-pixel lines of changing alpha or
 * brightness. Both frame overloads end in one routine that draws relative to its area and restores
 * the context on return; the button face uses the caller's coordinates and leaves the context's
 * colour changed.
 */
#include "widgets/style/ZvStyleDrawing.h"

#include <cmath>

void drawDisplayBezel(juce::Graphics& g, juce::Rectangle<int> area, bool fill, juce::Colour fillColour)
{
    juce::Graphics::ScopedSaveState state(g);
    g.setOrigin(area.getPosition());
    const int w = area.getWidth();
    const int h = area.getHeight();
    const auto fw = static_cast<float>(w);
    const auto fh = static_cast<float>(h);

    // Alpha grows inward on the top and left edges. Line i is shortened by i at both ends, which
    // mitres the corners: at width 20 the rows span 0-20, 1-19 and 2-18.
    const float dark[] = {0.001f, 0.01f, 0.1f};
    for (int i = 0; i < 3; ++i)
    {
        g.setColour(juce::Colours::black.withAlpha(dark[i]));
        g.drawHorizontalLine(i, static_cast<float>(i), fw - static_cast<float>(i));
    }
    for (int i = 0; i < 3; ++i)
    {
        g.setColour(juce::Colours::black.withAlpha(dark[i]));
        g.drawVerticalLine(i, static_cast<float>(i), fh - static_cast<float>(i));
    }
    // Here the strongest line is the innermost: alphas of about 0.32, 0.1 and 0.03 run outwards,
    // while the inset shrinks from 2 to 0.
    const float a = std::sqrt(0.1f);
    const float light[] = {a, a * a, a * a * a};
    for (int i = 0; i < 3; ++i)
    {
        const int inset = 2 - i;
        g.setColour(juce::Colours::white.withAlpha(light[i]));
        g.drawHorizontalLine(h - 3 + i, static_cast<float>(inset), fw - static_cast<float>(inset));
    }
    for (int i = 0; i < 3; ++i)
    {
        const int inset = 2 - i;
        g.setColour(juce::Colours::white.withAlpha(light[i]));
        g.drawVerticalLine(w - 3 + i, static_cast<float>(inset), fh - static_cast<float>(inset));
    }
    if (fill && w > 6 && h > 6)
    {
        g.setColour(fillColour);
        g.fillRect(3, 3, w - 6, h - 6);
    }
}

void drawDisplayBezel(ZvWidget*, juce::Graphics& g, juce::Rectangle<int> area, int style, juce::Colour colour)
{
    drawDisplayBezel(g, area, style == 1, colour);
}

void drawButtonFace(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour base, bool pressed, bool soft,
                    juce::Colour outline)
{
    const int x = area.getX();
    const int y = area.getY();
    const int w = area.getWidth();
    const int h = area.getHeight();
    const float t0 = soft ? static_cast<float>(0.49999997615814207) : 0.9f;
    const int half = h / 2;
    const auto left = static_cast<float>(x + 1);
    const auto right = static_cast<float>(x + w - 1);
    if (!pressed)
    {
        if (half > 0)
        {
            // With h = 20 and t0 = 0.9 the step is -0.09: the white share falls from 0.9 to 0.18
            // over rows y + 1 to y + 9, then climbs from 0 to 0.405 over rows y + 9 to y + 18.
            const float step = -t0 / static_cast<float>(half);
            float t = t0;
            for (int row = y + 1; row <= y + half - 1; ++row)
            {
                g.setColour(base.interpolatedWith(juce::Colours::white, t));
                t += step;
                g.drawHorizontalLine(row, left, right);
            }
            // Rounding may leave this sum slightly below zero; the clamp keeps the blend share
            // from going negative.
            t = std::max(0.0f, t + step);
            for (int row = y + h - half - 1; row <= y + h - 2; ++row)
            {
                g.setColour(base.interpolatedWith(juce::Colours::white, t));
                t -= step / 2.0f;
                g.drawHorizontalLine(row, left, right);
            }
        }
    }
    else if (h > 4)
    {
        // The divisor is positive because heights up to 4 get the outline alone. At h = 20 with
        // soft off, brightness starts at a factor of 0.1 and gains 0.05625 a row.
        const float step = -0.9f / static_cast<float>(h - 4);
        float t = t0;
        for (int row = y + 1; row <= y + h - 2; ++row)
        {
            g.setColour(base.withMultipliedBrightness(1.0f - t));
            t += step;
            g.drawHorizontalLine(row, left, right);
        }
    }
    g.setColour(outline);
    g.drawRect(area, 1);
}

float getContextPixelScale(juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}
