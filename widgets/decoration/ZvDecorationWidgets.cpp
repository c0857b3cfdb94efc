/*
 * Draws small widgets from their own bounds and a little stored state. The label and image setters
 * compare new state with old and repaint only on a change. A label's link is checked when it is
 * set and handed to a shared opener on a click, while an image comes from a record, a caller or a
 * named resource. The bevel and the divider hold no state and draw from their size alone.
 */
#include "widgets/decoration/ZvDecorationWidgets.h"

#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/resources/ZvImageStore.h"
#include "widgets/resources/ZvResources.h"
#include "presets/ZvPresetFileOperations.h"

#include <utility>

void ZvLabelWidget::SetURL(const juce::String& text)
{
    const auto t = text.trim();
    const bool web = ZvPresetFileOperations::isOpenableWebAddress(t.toStdString());
    // Refused text becomes an empty URL, so it also clears a link that was set before.
    juce::URL url = web ? juce::URL(t) : juce::URL();
    // Compared as text and moved: comparing or copying a URL passes its empty post data's null pointer to
    // memcmp or memcpy.
    if (url.toString(true) == link.toString(true))
        return;
    link = std::move(url);
    // The underline depends on whether a link is set, so the label must be drawn again.
    repaint();
}

std::function<void(const juce::URL&)>& ZvLabelWidget::linkOpener()
{
    // One function object is shared by all labels and created on first use; assigning through the
    // returned reference changes the opener for each of them.
    static std::function<void(const juce::URL&)> opener = [](const juce::URL& url) {
        ZvPresetFileOperations::openWebAddress(url.toString(true).toStdString());
    };
    return opener;
}

void ZvLabelWidget::mouseDown(const juce::MouseEvent&)
{
    // The shared opener can be assigned an empty function, and calling that would throw.
    if (!link.isEmpty() && linkOpener())
        linkOpener()(link);
}

void ZvLabelWidget::paint(juce::Graphics& g)
{
    g.setColour(GetTextColor());
    // A square label counts as horizontal. The font height is the shorter side, so 100 x 20 and 20
    // x 100 both use 20.
    const bool vertical = getHeight() > getWidth();
    const float size = static_cast<float>(vertical ? getWidth() : getHeight());
    juce::Font font(size, ZvWidgetSettings::defaultFontStyleFlags() |
                              (link.isEmpty() ? 0 : juce::Font::underlined));
    g.setFont(font);
    if (!vertical)
    {
        g.drawText(getName(), getLocalBounds(), GetJustification(), false);
        return;
    }
    // Tall labels read bottom to top.
    juce::Graphics::ScopedSaveState state(g);
    // The quarter turn sends x to -y, above the widget, and the shift by the height brings it
    // back. In a 20 x 100 label the text origin lands at (0, 100) and the far end at (0, 0).
    g.addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi)
                       .translated(0.0f, static_cast<float>(getHeight())));
    g.drawText(getName(), juce::Rectangle<int>(0, 0, getHeight(), getWidth()), GetJustification(), false);
}

ZvImageWidget::ZvImageWidget(const ZvImageRecord* record)
{
    if (record == nullptr)
        return;
    // Embedded bytes win over the record's ready-made image; a null record leaves the image
    // invalid, and paint then skips it.
    if (record->data != nullptr && record->size > 0)
        image = ZvImageStore::instance().embedded(record->data, record->size);
    else
        image = record->image;
}

void ZvImageWidget::SetImage(const juce::Image& newImage, bool fill)
{
    // Images compare equal when they share the same pixel data, so drawing into the current image
    // and setting it again causes no repaint.
    if (newImage == image && fill == fillWithColour)
        return;
    image = newImage;
    fillWithColour = fill;
    repaint();
}

void ZvImageWidget::SetImageByName(const juce::String& name, bool fill) { SetImage(loadResourceImage(name), fill); }

void ZvImageWidget::SetBadgeColor(juce::Colour colour)
{
    if (colour == badge)
        return;
    badge = colour;
    repaint();
}

void ZvImageWidget::mouseDown(const juce::MouseEvent&)
{
    if (clickHandler)
        clickHandler();
}

void ZvImageWidget::paint(juce::Graphics& g)
{
    // With fill on, the image's alpha acts as a stencil for the current colour. Using the text
    // colour forces this mode, whatever SetImage was given.
    bool fill = fillWithColour;
    if (GetUseTextColor())
    {
        g.setColour(GetTextColor());
        fill = true;
    }
    if (image.isValid())
        g.drawImageWithin(image, 0, 0, getWidth(), getHeight(), placement, fill);
    if (!badge.isTransparent())
    {
        // The dot stays one pixel clear of the right and bottom edges for its outline, which is
        // two wide and centred on the rim. In a 100 x 50 widget it spans (87, 37) to (99, 49), and
        // the outline just reaches the corner.
        const juce::Rectangle<float> dot(static_cast<float>(getWidth() - 13), static_cast<float>(getHeight() - 13), 12.0f, 12.0f);
        g.setColour(badge.withAlpha(0.8f));
        g.fillRoundedRectangle(dot, 6.0f);
        g.setColour(badge);
        g.drawRoundedRectangle(dot, 6.0f, 2.0f);
    }
}

void ZvBevelWidget::paint(juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const auto fw = static_cast<float>(W), fh = static_cast<float>(H);
    const auto light = juce::Colours::white;
    const auto dark = juce::Colours::black;
    const float topAlpha[] = {0.01f, 0.1f, 0.01f};
    const float darkAlpha[] = {0.064f, 0.16f, 0.4f};
    for (int i = 0; i < 3; ++i)
    {
        g.setColour(light.withAlpha(topAlpha[i]));
        g.drawHorizontalLine(i, 0.0f, fw);
        g.drawVerticalLine(i, static_cast<float>(i), fh - static_cast<float>(i));
    }
    // Shadows darken towards the bottom and right edges. Each line starts one pixel earlier than
    // the one inside it, from 2 down to 0, which gives a slanted joint with the highlights.
    for (int i = 0; i < 3; ++i)
    {
        g.setColour(dark.withAlpha(darkAlpha[i]));
        g.drawHorizontalLine(H - 3 + i, static_cast<float>(2 - i), fw);
        g.drawVerticalLine(W - 3 + i, static_cast<float>(2 - i), fh);
    }
}

void ZvDividerWidget::paint(juce::Graphics& g)
{
    const auto b = GetDrawingBounds(0).toFloat();
    const float third = b.getWidth() / 3.0f;
    const juce::Colour colours[] = {juce::Colours::black.withAlpha(0.07f), juce::Colours::black.withAlpha(0.21f),
                                    juce::Colours::white.withAlpha(0.07f)};
    for (int i = 0; i < 3; ++i)
    {
        // The end stops keep the colour and drop only its opacity, so each strip fades in over the
        // top quarter and out over the bottom quarter without changing hue.
        juce::ColourGradient grad(colours[i].withAlpha(0.0f), 0.0f, 0.0f, colours[i].withAlpha(0.0f), 0.0f, b.getHeight(), false);
        grad.addColour(0.25, colours[i]);
        grad.addColour(0.75, colours[i]);
        g.setGradientFill(grad);
        g.fillRect(juce::Rectangle<float>(b.getX() + third * static_cast<float>(i), b.getY(), third, b.getHeight()));
    }
}
