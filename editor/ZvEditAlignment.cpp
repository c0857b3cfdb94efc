/*
 * Computes new rectangles for the layout edit mode without touching a component. Aligning takes
 * one pass to gather a common value and a second to place each rectangle by it; resizing treats
 * the two axes separately and then corrects one size for the aspect.
 */
#include "editor/ZvEditAlignment.h"

#include <algorithm>
#include <cmath>

namespace ZvEditAlignment
{
std::vector<juce::Rectangle<int>> align(Key key, const std::vector<juce::Rectangle<int>>& bounds)
{
    std::vector<juce::Rectangle<int>> out = bounds;
    // This also keeps the division by n below from dividing by zero.
    if (bounds.empty())
        return out;
    const int n = static_cast<int>(bounds.size());
    long long sum = 0;
    // Start values for the minimum and maximum searches; coordinates are expected to lie within
    // ±524287.
    int least = 0x7FFFF;
    int most = -524287;
    for (const auto& b : bounds)
        switch (key)
        {
            case Key::centreLine: sum += b.getY() + b.getHeight() / 2; break;
            case Key::centreColumn: sum += b.getX() + b.getWidth() / 2; break;
            case Key::left: least = std::min(least, b.getX()); break;
            case Key::top: least = std::min(least, b.getY()); break;
            case Key::right: most = std::max(most, b.getRight()); break;
            case Key::bottom: most = std::max(most, b.getBottom()); break;
        }
    // Used by the two centre keys only. Rectangles with y 10, height 20 and y 30, height 31 have
    // centres 20 and 45, so the mean is 32 and the new y values are 22 and 17.
    const int mean = static_cast<int>(sum / n);
    for (auto& b : out)
        switch (key)
        {
            case Key::centreLine: b.setY(mean - b.getHeight() / 2); break;
            case Key::centreColumn: b.setX(mean - b.getWidth() / 2); break;
            case Key::left: b.setX(least); break;
            case Key::top: b.setY(least); break;
            case Key::right: b.setX(most - b.getWidth()); break;
            case Key::bottom: b.setY(most - b.getHeight()); break;
        }
    return out;
}

juce::Rectangle<int> resize(juce::Rectangle<int> start, int dx, int dy, bool nearLeft, bool nearTop,
                            bool nearRight, bool nearBottom, bool keepAspect)
{
    // One axis: the near edge moves the start (size never below 0), the far edge moves the end and the
    // start follows when the end passes it.
    const auto axis = [](int& pos, int& size, int delta, bool nearStart, bool nearEnd) {
        if (nearStart)
        {
            size = std::max(0, size - delta);
            pos += delta;
        }
        // Position 10, size 20 and delta -25 put the end at 5, giving position 5 and size 0. With
        // both flags set the size changes cancel and the rectangle just moves.
        if (nearEnd)
        {
            const int end = pos + size + delta;
            pos = std::min(pos, end);
            size = end - pos;
        }
    };
    int x = start.getX(), y = start.getY(), w = start.getWidth(), h = start.getHeight();
    axis(x, w, dx, nearLeft, nearRight);
    axis(y, h, dy, nearTop, nearBottom);
    // A start without width or height has no aspect to keep.
    if (keepAspect && start.getWidth() > 0 && start.getHeight() > 0)
    {
        // A left or right edge makes the width lead, even at a corner: 200 x 100 dragged to width
        // 250 gets height 125. With only top or bottom the height leads.
        const float aspect = static_cast<float>(start.getWidth()) / static_cast<float>(start.getHeight());
        if (nearLeft || nearRight)
            h = static_cast<int>(static_cast<float>(w) / aspect);
        else
            w = static_cast<int>(static_cast<float>(h) * aspect);
    }
    return {x, y, w, h};
}
} // namespace ZvEditAlignment
