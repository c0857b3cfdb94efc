#include "widgets/knobs/ZvKnobFrames.h"

#include "core/framework/ZvModuleConstants.h"

#include <list>

namespace
{
// Enough for the knobs of a few editors at pixel scale 2.
constexpr std::size_t kBudgetBytes = 16u << 20;

struct Copy
{
    juce::Image strip; // holds the strip's pixels, so its address names it while the copy is kept
    juce::Rectangle<int> bounds, area, cell;
    float opacity = 1.0f;
    float scale = 1.0f;
    juce::Image picture; // the frame's device pixels, `area` scaled
    std::size_t bytes = 0;

    bool matches(const juce::Image& s, juce::Rectangle<int> b, juce::Rectangle<int> a, juce::Rectangle<int> c, float o,
                 float k) const
    {
        return strip.getPixelData() == s.getPixelData() && bounds == b && area == a && cell == c && opacity == o &&
               scale == k;
    }
};

struct Store
{
    std::list<Copy> copies; // the latest used last
    std::size_t bytes = 0;
    int made = 0;
};

Store& store()
{
    static Store kept;
    return kept;
}

juce::Image makePicture(const juce::Image& strip, juce::Rectangle<int> bounds, juce::Rectangle<int> area,
                        juce::Rectangle<int> cell, float opacity, float scale)
{
    const auto device = area * scale;
    // The size of the knob's own picture: the clip's edges shape the scaled draw's edge table.
    juce::Image full(juce::Image::ARGB, std::max(1, bounds.getWidth() * static_cast<int>(scale)),
                     std::max(1, bounds.getHeight() * static_cast<int>(scale)), true);
    {
        // The transform and the draw of a knob's own picture, onto transparent pixels.
        juce::Graphics g(full);
        g.getInternalContext().addTransform(juce::AffineTransform::scale(scale));
        g.setOpacity(opacity);
        g.drawImage(strip, area.getX(), area.getY(), area.getWidth(), area.getHeight(), cell.getX(), cell.getY(),
                    cell.getWidth(), cell.getHeight());
    }
    return full.getClippedImage(device);
}
} // namespace

bool ZvKnobFrames::draw(juce::Graphics& g, const juce::Image& strip, juce::Rectangle<int> bounds,
                        juce::Rectangle<int> area, juce::Rectangle<int> cell, float opacity, float scale, bool mayMake)
{
    if ((scale != 1.0f && scale != 2.0f) || !strip.isValid() || area.isEmpty() ||
        bounds.getPosition() != juce::Point<int>() || !bounds.contains(area) || cell.isEmpty() ||
        !strip.getBounds().contains(cell))
        return false;
    auto& kept = store();
    auto it = kept.copies.begin();
    while (it != kept.copies.end() && !it->matches(strip, bounds, area, cell, opacity, scale))
        ++it;
    if (it != kept.copies.end())
        kept.copies.splice(kept.copies.end(), kept.copies, it);
    else
    {
        if (!mayMake)
            return false;
        Copy copy{strip, bounds, area, cell, opacity, scale, makePicture(strip, bounds, area, cell, opacity, scale), 0};
        // The clipped copy holds the whole picture.
        copy.bytes = static_cast<std::size_t>(std::max(1, bounds.getWidth()) * static_cast<int>(scale)) *
                     static_cast<std::size_t>(std::max(1, bounds.getHeight()) * static_cast<int>(scale)) * 4u;
        ++kept.made;
        registerModuleRelease(&ZvKnobFrames::clear);
        kept.bytes += copy.bytes;
        kept.copies.push_back(std::move(copy));
        while (kept.bytes > kBudgetBytes && kept.copies.size() > 1)
        {
            kept.bytes -= kept.copies.front().bytes;
            kept.copies.pop_front();
        }
    }
    // With the context's scale undone the blit is a whole-pixel translation: copied, not resampled.
    g.setOpacity(1.0f);
    g.drawImageTransformed(kept.copies.back().picture,
                           juce::AffineTransform::scale(1.0f / scale)
                               .translated(static_cast<float>(area.getX()), static_cast<float>(area.getY())));
    return true;
}

int ZvKnobFrames::madeCount()
{
    return store().made;
}

int ZvKnobFrames::heldCount()
{
    return static_cast<int>(store().copies.size());
}

std::size_t ZvKnobFrames::heldBytes()
{
    return store().bytes;
}

void ZvKnobFrames::clear()
{
    auto& kept = store();
    kept.copies.clear();
    kept.bytes = 0;
}
