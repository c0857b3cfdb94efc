/*
 * Paints the toggles by picking an image from the state and stretching it into the square. Each
 * constructor loads its icons once and takes the source size from the off image, which drawInto
 * then applies to whichever icon is shown. The listen button also chooses its icon set by the base
 * colour and outlines its parameter state.
 */
#include "widgets/buttons/ZvImageToggleButtons.h"

#include "widgets/controls/ZvParameterControlWidget.h"
#include "widgets/resources/ZvResources.h"

namespace
{
// Draws the image's source area of w x h into the square; nothing for an empty image or source.
void drawInto(juce::Graphics& g, const juce::Image& image, int b, int w, int h)
{
    // An invalid off image has zero size, so then nothing is drawn even if the on image is valid.
    if (!image.isValid() || b <= 0 || w <= 0 || h <= 0)
        return;
    g.drawImage(image, 0, 0, b, b, 0, 0, w, h);
}

void drawStateOutline(juce::Graphics& g, ZvWidget& w)
{
    if (!w.GetParameterStateFlag(0))
        return;
    g.setColour(ZvParameterControlWidget::stateColour(w.GetParameterStateValue(0)).withAlpha(0.25f));
    g.drawRect(w.getLocalBounds(), 2);
}
} // namespace

ZvHelpToggleButton::ZvHelpToggleButton()
{
    SetStateCount(2);
    off = loadResourceImage("HelpButtonOff.png");
    on = loadResourceImage("HelpButtonOn.png");
    imageWidth = off.getWidth();
    imageHeight = off.getHeight();
}

void ZvHelpToggleButton::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::black);
    drawInto(g, state != 0 ? on : off, std::min(getWidth(), getHeight()), imageWidth, imageHeight);
}

ZvListenToggleButton::ZvListenToggleButton()
{
    SetStateCount(2);
    off = loadResourceImage("SpeakerButtonIconOff.png");
    on = loadResourceImage("SpeakerButtonIconOn.png");
    lightOff = loadResourceImage("SpeakerButtonIconLightOff.png");
    lightOn = loadResourceImage("SpeakerButtonIconLightOn.png");
    // The other three icons are drawn with this source size too, so a larger one would be cropped.
    imageWidth = off.getWidth();
    imageHeight = off.getHeight();
}

// A brightness of exactly 0.5 still counts as dark and takes the light icons.
bool ZvListenToggleButton::UsesLightIcons() { return !(GetBaseColor().getBrightness() > 0.5f); }

void ZvListenToggleButton::paint(juce::Graphics& g)
{
    const bool light = UsesLightIcons();
    const auto& image = state != 0 ? (light ? lightOn : on) : (light ? lightOff : off);
    g.setColour(juce::Colours::black);
    drawInto(g, image, std::min(getWidth(), getHeight()), imageWidth, imageHeight);
    drawStateOutline(g, *this);
}
