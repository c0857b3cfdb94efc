/*
 * Shows a bit mask as a stack of scaled images, bit 0 at the bottom. The mask is set directly or
 * comes from the converter when ParameterChanged runs, and both ways pass through SetLitMask,
 * which repaints only on a change. Paint keeps scaled copies of the images and makes them again
 * when the LED's pixel size differs from the cached one.
 */
#include "widgets/decoration/ZvLEDBarGraph.h"

#include "widgets/style/ZvStyleDrawing.h"

#include <algorithm>
#include <cmath>

ZvLEDBarGraph::ZvLEDBarGraph()
{
    juce::ignoreUnused(spareFactorA, spareFactorB);
}

void ZvLEDBarGraph::SetDataSource(unsigned int slot, const void* source)
{
    if (slot == 0)
        dataSource = source;
}

void ZvLEDBarGraph::ParameterChanged()
{
    if (!levelConverter || dataSource == nullptr)
        return;
    SetLitMask(levelConverter(dataSource));
}

void ZvLEDBarGraph::SetImages(const juce::Image& base, const juce::Image& overlay)
{
    baseImage = base;
    overlayImage = overlay;
    cachedBase = cachedOverlay = {};
    // Paint never works with a size below 1, so zero cannot match and the next drawable paint
    // rescales the new images.
    cachedWidth = cachedHeight = 0;
    repaint();
}

void ZvLEDBarGraph::SetLEDCount(int count)
{
    // The mask has 32 bits, and at least one LED keeps the divisor in GetLEDBounds positive.
    ledCount = std::clamp(count, 1, 32);
    repaint();
}

void ZvLEDBarGraph::SetLitMask(std::uint32_t mask)
{
    if (mask == litMask)
        return;
    litMask = mask;
    repaint();
}

std::uint32_t ZvLEDBarGraph::maskForLevel(float level, int count)
{
    count = std::clamp(count, 0, 32);
    if (!(level > 0.0f))
        return 0;
    // The fraction is cut off: level 0.55 of 10 LEDs lights 5, giving mask 0x1F.
    const int lit = static_cast<int>(std::min(level, 1.0f) * static_cast<float>(count));
    // Shifting a 32-bit value by 32 is undefined, so the full mask is a case of its own.
    return lit >= 32 ? 0xFFFFFFFFu : ((1u << lit) - 1u);
}

juce::Rectangle<float> ZvLEDBarGraph::GetLEDBounds(int index) const
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float t = W * topMargin;
    const float u = W * bottomMargin;
    const float m = (H - t - u) / (static_cast<float>(ledCount - 1) * gap + static_cast<float>(ledCount));
    // A bar too short for its margins has no room for LEDs.
    if (!(W > 0.0f) || !(m > 0.0f) || !std::isfinite(m))
        return {};
    // The height includes both margins, so neighbouring rectangles overlap. At 100 x 400 with 10
    // LEDs the step is about 30.8 and each rectangle about 84.3 high.
    const float L = m / (gap + 1.0f) + t + u;
    return {0.0f, H - L - static_cast<float>(index) * m, W, L};
}

void ZvLEDBarGraph::paint(juce::Graphics& g)
{
    if (!baseImage.isValid())
        return;
    const auto first = GetLEDBounds(0);
    if (first.isEmpty())
        return;
    const float s = getContextPixelScale(g);
    const float pw = first.getWidth() * s;
    const float ph = first.getHeight() * s;
    // The limits come before the casts, since converting a float outside the int range is
    // undefined, and they bound the size of the cached images.
    if (!std::isfinite(pw) || !std::isfinite(ph) || pw < 1.0f || ph < 1.0f || pw > 16384.0f || ph > 16384.0f)
        return;
    const int w = static_cast<int>(pw);
    const int h = static_cast<int>(ph);
    if (w != cachedWidth || h != cachedHeight)
    {
        cachedBase = baseImage.rescaled(w, h, juce::Graphics::highResamplingQuality);
        cachedOverlay = overlayImage.isValid() ? overlayImage.rescaled(w, h, juce::Graphics::highResamplingQuality)
                                               : juce::Image();
        cachedWidth = w;
        cachedHeight = h;
    }
    for (int i = 0; i < ledCount; ++i)
    {
        if (((litMask >> i) & 1u) == 0)
            continue;
        const auto r = GetLEDBounds(i);
        g.setOpacity(1.0f);
        g.drawImage(cachedBase, r);
        if (cachedOverlay.isValid())
        {
            g.setOpacity(0.7f);
            g.drawImage(cachedOverlay, r);
        }
    }
}
