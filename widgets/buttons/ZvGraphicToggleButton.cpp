/*
 * Draws a two-state button by stretching one of its loaded images into a square at the top left,
 * then adding a glyph or the name, then an outline for the parameter state. The constructor loads
 * the images and takes the source size from the off image, while SetColorVariant replaces only the
 * on image in slot 2. paint picks the slot through CurrentImageIndex and sizes the text through
 * ComputeLabel.
 */
#include "widgets/buttons/ZvGraphicToggleButton.h"

#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/controls/ZvParameterControlWidget.h"
#include "widgets/resources/ZvResources.h"

namespace
{
constexpr const char* kVariants[] = {"ZvButton_Pressed.png", "ZvButton_Red.png", "ZvButton_Blue.png",
                                     "ZvButton_Green.png", "ZvButton_Yellow.png"};
}

ZvGraphicToggleButton::ZvGraphicToggleButton()
{
    SetStateCount(2);
    images[0] = loadResourceImage("ZvButton.png");
    images[1] = loadResourceImage("ZvButton_Pressed.png");
    images[2] = loadResourceImage(kVariants[0]);
    images[3] = images[1];
    // The off image's size becomes the source rectangle for whichever image is drawn, so a larger
    // variant would be cropped.
    imageHeight = images[0].getHeight();
    imageWidth = images[0].getWidth();
}

const char* ZvGraphicToggleButton::VariantImageName(int index)
{
    return index >= 0 && index < 5 ? kVariants[index] : nullptr;
}

void ZvGraphicToggleButton::SetColorVariant(int index)
{
    // An index without a name stops here, before a null name could reach the loader.
    if (index == colorVariant || VariantImageName(index) == nullptr)
        return;
    colorVariant = index;
    images[2] = loadResourceImage(VariantImageName(index));
    // Slot 2 is drawn only while the state is on, so an off button needs no repaint.
    if (state != 0)
        repaint();
}

void ZvGraphicToggleButton::SetAbbreviateWhenSmall(bool on)
{
    if (on == abbreviateWhenSmall)
        return;
    abbreviateWhenSmall = on;
    repaint();
}

void ZvGraphicToggleButton::SetGlyphPainter(GlyphPainter painter)
{
    glyphPainter = std::move(painter);
    repaint();
}

int ZvGraphicToggleButton::CurrentImageIndex()
{
    // The held look is tested before the state, so it also covers the on image.
    if (IsStateless() && pressed && pressedInside)
        return 1;
    return state != 0 && isEnabled() ? 2 : 0;
}

ZvGraphicToggleButton::Label ZvGraphicToggleButton::ComputeLabel(const juce::String& name, int a, bool abbreviate)
{
    // At a = 45 a long name gets 14 pixels. At a = 30 it would get 9.3, so with abbreviation it
    // becomes its first character at 16 pixels.
    const float b = static_cast<float>(a) / 45.0f;
    Label label{name, b * (name.length() <= 2 ? 24.0f : 14.0f)};
    if (label.height < 10.0f && abbreviate)
    {
        label.height = b * 24.0f;
        label.text = name.substring(0, 1);
    }
    return label;
}

void ZvGraphicToggleButton::paint(juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const int a = std::min(W, H);
    const float o = isEnabled() ? 1.0f : 0.45f;
    const auto& image = images[CurrentImageIndex()];
    if (image.isValid() && a > 0 && imageWidth > 0 && imageHeight > 0)
        g.drawImage(image, 0, 0, a, a, 0, 0, imageWidth, imageHeight);
    // The opacity is an 8-bit alpha: 208 when enabled, and 0.45 x 208 = 93.6, cut to 93, when
    // disabled.
    const auto ink = juce::Colours::black.withAlpha(static_cast<juce::uint8>(static_cast<int>(o * 208.0f)));
    if (glyphPainter)
    {
        g.setColour(ink);
        const auto area = GetDrawingBounds(0);
        // A fifth of the widget's size is taken off each side. If the drawing bounds fill a 50 x
        // 40 widget, the glyph gets 30 x 24 at (10, 8).
        const int dx = W / 5, dy = H / 5;
        const juce::Rectangle<int> glyph(area.getX() + dx, area.getY() + dy, std::max(0, area.getWidth() - 2 * dx),
                                         std::max(0, area.getHeight() - 2 * dy));
        glyphPainter(g, glyph, static_cast<unsigned int>(state));
    }
    else if (getName().isNotEmpty())
    {
        const auto label = ComputeLabel(getName(), a, abbreviateWhenSmall);
        g.setColour(ink);
        g.setFont(juce::Font(label.height, getDefaultFontStyleFlags()));
        g.drawFittedText(label.text, 0, 0, a, a, juce::Justification::centred, 2, 1.0f);
    }
    if (GetParameterStateFlag(0))
    {
        g.setColour(ZvParameterControlWidget::stateColour(GetParameterStateValue(0)).withAlpha(0.25f));
        g.drawRect(getLocalBounds(), 2);
    }
}
