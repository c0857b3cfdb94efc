/*
 * Shows the embedded frame that matches the position. The constructor fetches the whole set for
 * its style, and paint() just indexes it, relying on FrameForPosition() to stay in range.
 */
#include "widgets/knobs/ZvKnobWidget.h"

#include "widgets/resources/ZvImageStore.h"
#include "widgets/resources/ZvResources.h"

#include <cmath>

namespace
{
// Decoded once per process and kept by the data's address.
juce::Image embeddedImage(const char* name)
{
    std::size_t size = 0;
    const void* data = getEmbeddedResource(name, size);
    return ZvImageStore::instance().embedded(data, size);
}
} // namespace

ZvKnobWidget::ZvKnobWidget(int s) : style(juce::jlimit(0, 1, s))
{
    // Names count from 1 and slots from 0, so "_01_png" lands in slot 0.
    for (int n = 1; n <= kFrameCount; ++n)
        frames[static_cast<size_t>(n - 1)] = embeddedImage(FrameName(style, n).toRawUTF8());
}

juce::String ZvKnobWidget::FrameName(int s, int n)
{
    return juce::String::formatted(s == 0 ? "_%.2d_png" : "_%.2d_png2", n);
}

int ZvKnobWidget::FrameForPosition(float p)
{
    if (!std::isfinite(p))
        return 0;
    // The first clamp keeps the product small enough for the int conversion; the second brings it
    // into range: a position of 2 gives 104, then 52.
    const float n = std::roundf(static_cast<float>(kFrameCount - 1) * juce::jlimit(-1.0f, 2.0f, p));
    return juce::jlimit(0, kFrameCount - 1, static_cast<int>(n));
}

juce::Image ZvKnobWidget::GetFrame(int n) const
{
    return n >= 0 && n < kFrameCount ? frames[static_cast<size_t>(n)] : juce::Image();
}

void ZvKnobWidget::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging || !isEnabled())
        return;
    SetPosition(dragStartPosition + static_cast<float>(GetDragDistance(e)) * (fine ? 0.001f : 0.004f), true);
    ReanchorIfFineChanged(e);
}

void ZvKnobWidget::paint(juce::Graphics& g)
{
    const auto& frame = frames[static_cast<size_t>(FrameForPosition(GetPosition()))];
    if (frame.isValid())
        g.drawImage(frame, getLocalBounds().toFloat());
    if (GetParameterStateFlag(0))
    {
        // Painted after the frame, so the state colour lies over it, leaving a one-pixel border.
        g.setColour(stateColour(GetParameterStateValue(0)));
        g.fillRect(getLocalBounds().reduced(1));
    }
}
