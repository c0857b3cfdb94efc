/*
 * Shows a colour and lends itself to the shared picker as its target while being edited. A click
 * hands over the colour and opens the picker; picks come back through colourPicked, which pulls
 * the new colour from the picker. A module-wide count of live swatches decides when the picker is
 * released.
 */
#include "widgets/color/ZvColorSwatchWidget.h"

namespace
{
int& liveSwatches()
{
    static int count = 0;
    return count;
}
} // namespace

ZvColorSwatchWidget::ZvColorSwatchWidget(juce::Colour c) : colour(c)
{
    setWantsKeyboardFocus(false);
    ++liveSwatches();
}

ZvColorSwatchWidget::~ZvColorSwatchWidget()
{
    // Detaches before the count can release the picker, so the picker never holds a pointer to a
    // destroyed swatch.
    if (auto* picker = ZvColorSelector::getShared())
        picker->targetGoingAway(this);
    if (--liveSwatches() == 0)
        ZvColorSelector::releaseShared();
}

int ZvColorSwatchWidget::liveSwatchCount() { return liveSwatches(); }

void ZvColorSwatchWidget::SetShowBorder(bool on)
{
    if (on == showBorder)
        return;
    showBorder = on;
    repaint();
}

void ZvColorSwatchWidget::SetCornerSize(float alpha)
{
    fillAlpha = alpha;
    repaint();
}

void ZvColorSwatchWidget::colourPicked()
{
    auto* picker = ZvColorSelector::getShared();
    if (picker == nullptr)
        return;
    const auto picked = picker->getColor();
    if (picked == colour)
        return;
    colour = picked;
    repaint();
    if (onColorChanged)
        onColorChanged(this);
}

void ZvColorSwatchWidget::mouseDown(const juce::MouseEvent&)
{
    auto& picker = ZvColorSelector::getOrCreateShared();
    // With no target set, loading this swatch's colour cannot be reported to the swatch that used
    // the picker before.
    picker.setTarget(nullptr);
    picker.setColor(colour);
    picker.setTarget(this);
    juce::Component* anchor = nullptr;
    // The nearest ancestor that is a ZvColorSource becomes the anchor; with none, the area stays
    // in screen coordinates.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<ZvColorSource*>(c) != nullptr)
        {
            anchor = c;
            break;
        }
    picker.show(getScreenBounds(), anchor);
}

void ZvColorSwatchWidget::paint(juce::Graphics& g)
{
    const auto bounds = GetDrawingBounds();
    // withAlpha replaces the colour's own alpha, so a picked alpha is stored but not visible here.
    g.setColour(colour.withAlpha(fillAlpha));
    g.fillRect(bounds);
    g.setColour(colour.darker(0.4f).withAlpha(fillAlpha));
    g.fillRect(0, bounds.getBottom() - 1, getWidth(), 1);
    g.setColour(colour.brighter(0.4f).withAlpha(fillAlpha));
    g.fillRect(0, bounds.getY(), getWidth(), 1);
    if (showBorder)
    {
        g.setColour(juce::Colour(0xffd3d3d3));
        g.drawRect(bounds, 1);
    }
}
