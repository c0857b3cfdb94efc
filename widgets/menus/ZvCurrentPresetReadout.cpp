#include "widgets/menus/ZvCurrentPresetReadout.h"

void ZvCurrentPresetReadout::SetModified(bool on)
{
    if (on == modified)
        return;
    modified = on;
    repaint();
}

void ZvCurrentPresetReadout::mouseDown(const juce::MouseEvent& e)
{
    if (isEnabled() && mouseDownHandler)
        mouseDownHandler(e);
}

void ZvCurrentPresetReadout::paint(juce::Graphics& g)
{
    g.setColour(GetTextColor());
    g.setFont(juce::Font(0.7f * static_cast<float>(getHeight())));
    // Slanted by hand: the Linux sans faces name their slanted style "Oblique", which an italic font request
    // does not find.
    juce::Graphics::ScopedSaveState saved(g);
    if (modified)
        g.addTransform(juce::AffineTransform::shear(-0.2f, 0.0f).translated(0.2f * static_cast<float>(getHeight()) / 2.0f, 0.0f));
    g.drawFittedText(getName(), getLocalBounds().reduced(2, 0), juce::Justification::centredLeft, 1, 1.0f);
}
