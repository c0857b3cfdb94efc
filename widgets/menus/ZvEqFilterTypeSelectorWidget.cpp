/*
 * Computes filter response icons from formulas, keeps them in JUCE's image cache and paints the
 * one for the current selection. paint() asks getIcon(), which draws on a cache miss; a selection
 * without an icon is shown as text.
 */
#include "widgets/menus/ZvEqFilterTypeSelectorWidget.h"

#include <cmath>

namespace
{
// The response curve of each shape over the icon's width, as a height fraction (0 bottom, 1 top).
float shapeLevel(int index, float x)
{
    // A smooth step from 0 to 1 that passes 0.5 at t = 0. In the cases below the subtracted number
    // places the edge and the factor sets its steepness.
    const auto step = [](float t) { return 1.0f / (1.0f + std::exp(-t)); };
    switch (index)
    {
        case 0: return 0.3f + 0.45f * std::exp(-std::pow((x - 0.5f) / 0.12f, 2.0f)); // bell
        case 1: return 0.3f + 0.4f * (1.0f - step((x - 0.4f) * 18.0f));                // shelf high on the left
        case 2: return 0.3f + 0.4f * step((x - 0.6f) * 18.0f);                         // shelf high on the right
        case 3: return 0.7f - 0.6f * step((x - 0.65f) * 16.0f);                        // low-pass
        case 4: return 0.1f + 0.6f * step((x - 0.35f) * 16.0f);                        // high-pass
        // A rising edge times a falling one: at x = 0.5 both are about 0.97, giving a level near
        // 0.67.
        default: return 0.1f + 0.6f * step((x - 0.3f) * 18.0f) * (1.0f - step((x - 0.7f) * 18.0f)); // band-pass
    }
}

juce::Image drawIcon(int index)
{
    const int w = ZvEqFilterTypeSelectorWidget::kIconWidth;
    const int h = ZvEqFilterTypeSelectorWidget::kIconHeight;
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    juce::Path curve;
    const float margin = 4.0f;
    for (int i = 0; i <= 60; ++i)
    {
        const float x = static_cast<float>(i) / 60.0f;
        const float px = margin + x * (static_cast<float>(w) - 2.0f * margin);
        // Flipped because y grows downwards: level 0.3 in a 44-pixel icon gives 40 - 0.3 * 36 =
        // 29.2.
        const float py = static_cast<float>(h) - margin - shapeLevel(index, x) * (static_cast<float>(h) - 2.0f * margin);
        if (i == 0)
            curve.startNewSubPath(px, py);
        else
            curve.lineTo(px, py);
    }
    // The fill uses a copy closed along the bottom; the curve itself stays open so the stroke does
    // not trace the baseline.
    juce::Path area(curve);
    area.lineTo(static_cast<float>(w) - margin, static_cast<float>(h) - margin);
    area.lineTo(margin, static_cast<float>(h) - margin);
    area.closeSubPath();
    g.setColour(juce::Colour(0, 255, 0).withAlpha(0.25f));
    g.fillPath(area);
    g.setColour(juce::Colour(0, 255, 0));
    g.strokePath(curve, juce::PathStrokeType(2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}
} // namespace

juce::Image ZvEqFilterTypeSelectorWidget::getIcon(int index)
{
    if (index < 0 || index >= kNumIcons)
        return {};
    // Kept in the toolkit's image cache, which is emptied before the toolkit shuts down.
    const juce::int64 key = 0x5a7645715f696300LL + index;
    // Each index has its own key. An icon the cache has since released is simply drawn again.
    auto icon = juce::ImageCache::getFromHashCode(key);
    if (!icon.isValid())
    {
        icon = drawIcon(index);
        juce::ImageCache::addImageToCache(icon, key);
    }
    return icon;
}

void ZvEqFilterTypeSelectorWidget::paint(juce::Graphics& g)
{
    drawGlossyFace(g, 1.0f);
    const auto b = GetDrawingBounds(0).toFloat();
    const float alpha = 176.0f / 255.0f;
    if (state >= 0 && state < kNumIcons)
    {
        const auto icon = getIcon(state);
        // Fits the icon inside a 5-pixel margin without distorting it: bounds of 129 x 64 give
        // min(54 / 44, 119 / 119) = 1. Bounds of 10 pixels or less in either direction give no
        // positive scale, and the icon is left out.
        const float scale = std::min((b.getHeight() - 10.0f) / kIconHeight, (b.getWidth() - 10.0f) / kIconWidth);
        if (scale > 0.0f)
        {
            const auto area = juce::Rectangle<float>(kIconWidth * scale, kIconHeight * scale).withCentre(b.getCentre());
            g.setOpacity(alpha);
            g.drawImage(icon, area);
            g.setOpacity(1.0f);
        }
    }
    else
    {
        g.setColour(juce::Colour(0, 255, 0).withAlpha(alpha));
        g.drawText("RIAA", b, juce::Justification::centred, false);
    }
    drawSelectionFrame(g);
}
