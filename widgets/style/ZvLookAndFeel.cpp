/*
 * Paints the toolkit's buttons, sliders, tooltips, call-out boxes and key-mapping buttons in one
 * style, leaving what it does not override to LookAndFeel_V3. One instance serves the process:
 * makeDefault installs it and releaseDefault withdraws it. Fonts resolve through
 * getTypefaceForFont, which asks the warm-up for a ready face under the family chosen in
 * useSansSerifFamily before falling back to the toolkit. Tooltips are measured and painted in
 * separate calls that share one layout routine. ZvShadower is a separate component that fades a
 * shadow from one edge.
 */
#include "widgets/style/ZvLookAndFeel.h"

#include "widgets/style/ZvDrawingRoutines.h"
#include "widgets/style/ZvUIStyle.h"
#include "widgets/text/ZvFontWarmUp.h"

ZvLookAndFeel::ZvLookAndFeel() { setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(0xffeeeeee)); }

// Created on the first call and kept until static destruction, so the pointer handed to the
// toolkit stays valid until then.
ZvLookAndFeel& ZvLookAndFeel::getInstance()
{
    static ZvLookAndFeel instance;
    return instance;
}

void ZvLookAndFeel::makeDefault() { juce::LookAndFeel::setDefaultLookAndFeel(&getInstance()); }

// Withdraws only our own instance: a default that someone else has installed since stays in place.
// Null makes the toolkit return to its built-in one.
void ZvLookAndFeel::releaseDefault()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &getInstance())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void ZvLookAndFeel::useSansSerifFamily(const juce::String& family)
{
    if (family.isEmpty())
        return;
    // Both names change together, so that the toolkit's default and the family passed to the
    // warm-up agree. An empty name leaves both as they were.
    setDefaultSansSerifTypefaceName(family);
    sansFamily = family;
}

// A face that the warm-up hands over is returned at once, without reaching finish(). Only a miss
// goes on to finish() and then to the toolkit's own lookup, and that order must stay.
juce::Typeface::Ptr ZvLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    if (auto face = ZvFontWarmUp::madeAhead(font, sansFamily))
        return face;
    // No font work while the warm-up still runs.
    ZvFontWarmUp::finish();
    return juce::LookAndFeel_V3::getTypefaceForFont(font);
}

int ZvLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& bar)
{
    // The thumb gets no shorter than the bar is thick: 12 for a bar of 12 x 200, whichever way it
    // lies.
    return std::min(bar.getWidth(), bar.getHeight());
}

int ZvLookAndFeel::getDefaultScrollbarWidth() { return 12; }

void ZvLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                         bool, bool isButtonDown)
{
    auto base = colour.withMultipliedSaturation(0.9f).withMultipliedAlpha(button.isEnabled() ? 0.9f : 0.5f);
    if (isButtonDown)
        base = base.contrasting(0.2f);
    const float width = static_cast<float>(button.getWidth()) - 1.0f;
    const float height = static_cast<float>(button.getHeight()) - 1.0f;
    // Nothing fits in a button of 1 pixel or less, and the height is a divisor further down.
    if (width <= 0.0f || height <= 0.0f)
        return;
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop();
    const bool bottom = button.isConnectedOnBottom();
    juce::Path outline;
    // A corner is rounded only when neither of its two edges touches a neighbour. A button
    // connected on the left alone has square left corners and round right ones, so a row of
    // buttons reads as one strip.
    outline.addRoundedRectangle(0.5f, 0.5f, width, height, 4.0f, 4.0f, !(left || top), !(right || top),
                                !(left || bottom), !(right || bottom));
    // The toolkit's drawButtonShape, with our own gradient stops.
    const float alpha = base.getFloatAlpha();
    const float brightness = base.getBrightness();
    g.setGradientFill(juce::ColourGradient(base.brighter(0.2f), 0.0f, 0.0f, base.darker(0.25f), 0.0f, height, false));
    g.fillPath(outline);
    // The highlight fades with the square of the brightness, so that dark buttons get hardly any:
    // at brightness 0.5 its alpha is a quarter of that at 1.0.
    g.setColour(juce::Colours::white.withAlpha(0.4f * alpha * brightness * brightness));
    // Shifts the outline down a pixel, then squeezes it. For a button 30 high the outline from 0.5
    // to 29.5 becomes about 1.4 to 28.8, so the light line lies just inside the dark one drawn
    // over it next.
    g.strokePath(outline, juce::PathStrokeType(1.0f),
                 juce::AffineTransform::translation(0.0f, 1.0f).scaled(1.0f, (height - 1.6f) / height));
    g.setColour(juce::Colours::black.withAlpha(0.4f * alpha));
    g.strokePath(outline, juce::PathStrokeType(1.0f));
}

void ZvLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont(button, button.getHeight());
    g.setFont(font);
    g.setColour(button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                          : juce::TextButton::textColourOffId)
                    .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    const int width = button.getWidth();
    const int height = button.getHeight();
    // The vertical indent is 4 pixels at most and shrinks with low buttons: a height of 10 gives
    // 3.
    const int yIndent = std::min(4, juce::roundToInt(0.3f * static_cast<float>(height)));
    const int cornerSize = std::min(width, height) / 2;
    const int fontHeight = juce::roundToInt(font.getHeight() * 0.6f);
    // A connected side gets less room than a free one. At 100 x 24 cornerSize is 12, giving 8
    // pixels on a free side and 5 on a connected one; a font 15 high would cap either at 9.
    const int leftIndent = std::min(fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = std::min(fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;
    if (textWidth > 0)
        g.drawFittedText(button.getButtonText(), leftIndent, yIndent, textWidth, height - yIndent * 2,
                         juce::Justification::centred, 2);
}

// Everything scales with the height until the font reaches 15. At a height of 20 the tick area is
// 16.5 wide, spans 4 to 20.5 and sits 1.75 from the top; the text then starts at 21.
void ZvLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOverButton,
                                     bool isButtonDown)
{
    const float fontSize = std::min(15.0f, static_cast<float>(button.getHeight()) * 0.75f);
    const float tickWidth = fontSize * 1.1f;
    drawTickBox(g, button, 4.0f, (static_cast<float>(button.getHeight()) - tickWidth) * 0.5f, tickWidth, tickWidth,
                button.getToggleState(), button.isEnabled(), isMouseOverButton, isButtonDown);
    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    g.setFont(fontSize);
    // Must follow setColour, which would otherwise set the opacity back to that of the text
    // colour.
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    if (button.getButtonText().isNotEmpty())
    {
        const int textX = static_cast<int>(tickWidth) + 5;
        g.drawFittedText(button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                         juce::Justification::centredLeft, 1, 1.0f);
    }
}

// The box and tick are laid out on a grid 7 units wide and scaled by w / 7, so the height passed
// in has no effect and the shape stays square.
void ZvLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component&, float x, float y, float w, float, bool ticked,
                                bool isEnabled, bool, bool isButtonDown)
{
    const auto transform = juce::AffineTransform::scale(w / 7.0f, w / 7.0f).translated(x, y);
    const float a = isEnabled ? 1.0f : 0.3f;
    juce::Path box;
    box.addRoundedRectangle(0.0f, 0.5f, 6.0f, 6.0f, 1.0f);
    // The gradient's ends are transformed by hand, because the transform given to fillPath applies
    // to the path and not to the gradient.
    auto p1 = juce::Point<float>(0.0f, 0.5f).transformedBy(transform);
    auto p2 = juce::Point<float>(0.0f, 6.5f).transformedBy(transform);
    const auto first = juce::Colour::greyLevel(isButtonDown ? 0.5f : 0.7f).withAlpha(a);
    const auto second = juce::Colour::greyLevel(isButtonDown ? 0.75f : 0.95f).withAlpha(a);
    juce::ColourGradient gradient(first, p1, second, p2, false);
    gradient.addColour(0.2, second);
    g.setGradientFill(gradient);
    g.fillPath(box, transform);
    g.setColour(juce::Colours::black.withAlpha(!isEnabled ? 0.3f : (isButtonDown ? 0.8f : 0.6f)));
    g.strokePath(box, juce::PathStrokeType(0.9f), transform);
    if (ticked)
    {
        juce::Path check;
        check.startNewSubPath(1.0f, 3.5f);
        check.lineTo(2.5f, 5.0f);
        check.lineTo(4.75f, 1.5f);
        g.setColour(isEnabled ? juce::Colours::black : juce::Colour(0xff808080));
        g.strokePath(check, juce::PathStrokeType(2.0f), transform);
    }
}

void ZvLookAndFeel::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float,
                                               float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The same value as the thumb's radius in drawLinearSliderThumb, used here as the track's
    // thickness, so the track is half as thick as the thumb. Change both together.
    const float sliderRadius = static_cast<float>(getSliderThumbRadius(slider)) - 2.0f;
    const auto track = slider.findColour(juce::Slider::trackColourId);
    const auto first = track.overlaidWith(juce::Colour(slider.isEnabled() ? 0x23000000u : 0x09000000u));
    const auto second = track.overlaidWith(juce::Colour(0x06000000u));
    juce::Path shape;
    if (slider.isHorizontal())
    {
        const float iy = static_cast<float>(y) + static_cast<float>(height) * 0.5f - sliderRadius * 0.5f;
        g.setGradientFill(juce::ColourGradient(first, 0.0f, iy, second, 0.0f, iy + sliderRadius, false));
        // The track is longer by half its thickness at each end, which puts the centres of its
        // round ends on the ends of the slider's range. With x = 10, width = 100 and a radius of 7
        // it runs from 6.5 to 113.5.
        shape.addRoundedRectangle(static_cast<float>(x) - sliderRadius * 0.5f, iy,
                                  static_cast<float>(width) + sliderRadius, sliderRadius, sliderRadius * 0.5f);
    }
    else
    {
        const float ix = static_cast<float>(x) + static_cast<float>(width) * 0.5f - sliderRadius * 0.5f;
        g.setGradientFill(juce::ColourGradient(first, ix, 0.0f, second, ix + sliderRadius, 0.0f, false));
        shape.addRoundedRectangle(ix, static_cast<float>(y) - sliderRadius * 0.5f, sliderRadius,
                                  static_cast<float>(height) + sliderRadius, sliderRadius * 0.5f);
    }
    g.fillPath(shape);
    g.setColour(track.contrasting(0.5f));
    g.strokePath(shape, juce::PathStrokeType(0.5f));
}

void ZvLookAndFeel::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // Only the two plain styles have a single round thumb; bars, two-value and three-value sliders
    // keep the toolkit's drawing.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
    {
        LookAndFeel_V3::drawLinearSliderThumb(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                              slider);
        return;
    }
    const float r = static_cast<float>(getSliderThumbRadius(slider)) - 2.0f;
    // sliderPos is already a pixel position along the slider's axis; the other coordinate is the
    // middle of the track.
    const auto centre = style == juce::Slider::LinearHorizontal
                            ? juce::Point<float>(sliderPos, static_cast<float>(y) + static_cast<float>(height) * 0.5f)
                            : juce::Point<float>(static_cast<float>(x) + static_cast<float>(width) * 0.5f, sliderPos);
    g.setColour(juce::Colours::white);
    g.fillEllipse(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.drawEllipse(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 1.0f);
}

namespace
{
// Used for both measuring and painting, so that lines break in the same places. The font and the
// 600 pixel limit must therefore be the same for both; the colour does not affect the size, which
// is why getTooltipBounds can pass black.
juce::TextLayout layoutTooltipText(const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification(juce::Justification::centredLeft);
    s.append(text, juce::Font(18.0f, juce::Font::plain), colour);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(s, 600.0f);
    return layout;
}
} // namespace

juce::Rectangle<int> ZvLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                     juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText(tipText, juce::Colours::black);
    const int w = static_cast<int>(layout.getWidth() + 14.0f);
    const int h = static_cast<int>(layout.getHeight() + 6.0f);
    // A componentAt function, when set, replaces the desktop's own search.
    auto* component = componentAt ? componentAt(screenPos) : juce::Desktop::getInstance().findComponentAt(screenPos);
    int x = 0;
    int y = 0;
    if (component == nullptr)
    {
        // With nothing under the pointer the tip goes towards the roomier side. In a parent from 0
        // to 1000, a tip 200 wide starts at 588 for a pointer at 800, and at 324 for a pointer at
        // 300.
        x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
        y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;
    }
    else
    {
        IZvToolTipPositioner::TooltipPosition position;
        if (auto* positioner = dynamic_cast<IZvToolTipPositioner*>(component))
            position = positioner->getTooltipPosition(w, h);
        // Reached with no valid position when the component supplies none; its screen bounds then
        // decide. A tip narrower than the component follows the pointer, a wider one is centred on
        // the component.
        if (!position.valid)
        {
            const auto bounds = component->getScreenBounds();
            position.centreX = w < bounds.getWidth() ? screenPos.x : bounds.getCentreX();
            position.yAbove = bounds.getY() - h - 4;
            position.yBelow = bounds.getBottom() + 4;
        }
        x = position.centreX - w / 2;
        // Below is preferred. For a component from y = 100 to 120 and a tip 24 high, below is 124
        // and above is 72; a parent ending at 140 cannot hold 124 + 24, so 72 is taken.
        y = position.yBelow + h > parentArea.getBottom() ? position.yAbove : position.yBelow;
    }
    // Last step for all cases: moves the tip inside the parent area, even if it then covers the
    // component.
    return juce::Rectangle<int>(x, y, w, h).constrainedWithin(parentArea);
}

void ZvLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    layoutTooltipText(text, findColour(juce::TooltipWindow::textColourId))
        .draw(g, juce::Rectangle<float>(8.0f, 0.0f, static_cast<float>(std::max(width - 16, 0)),
                                        static_cast<float>(std::max(height, 0))));
}

void ZvLookAndFeel::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                             juce::Image& cachedImage)
{
    // The shadow is rendered only while the caller's image is null and reused on later paints, so
    // a changed path shows a new shadow only after the caller clears the image. The size is at
    // least 1 x 1 because an image needs a positive size.
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image(juce::Image::ARGB, std::max(1, box.getWidth()), std::max(1, box.getHeight()), true);
        juce::Graphics cg(cachedImage);
        juce::DropShadow(juce::Colours::black.withAlpha(0.5f), 8, {0, 2}).drawForPath(cg, path);
    }
    // Images are drawn with the current colour's opacity, so an opaque colour is set first to keep
    // the shadow at full strength.
    g.setColour(juce::Colours::black);
    g.drawImageAt(cachedImage, 0, 0);
    g.setColour(getSharedUIStyle().getColour(styleColourIndex()).withAlpha(0.9f));
    g.fillPath(path);
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.strokePath(path, juce::PathStrokeType(2.0f));
}

// A key description is drawn as a labelled box; an empty one gives a plus sign instead. In both
// cases the fill grows stronger from idle to hovered to pressed, and keyboard focus adds a frame
// on top.
void ZvLookAndFeel::drawKeymapChangeButton(juce::Graphics& g, int width, int height, juce::Button& button,
                                           const juce::String& keyDescription)
{
    const auto textColour = button.findColour(0x100ad01 /* key-mapping editor text */, true);
    const bool down = button.isDown();
    const bool over = button.isOver();
    if (keyDescription.isNotEmpty())
    {
        if (button.isEnabled())
        {
            g.setColour(textColour.withAlpha(down ? 0.4f : (over ? 0.2f : 0.1f)));
            g.fillRoundedRectangle(button.getLocalBounds().toFloat(), 4.0f);
            g.drawRoundedRectangle(button.getLocalBounds().toFloat(), 4.0f, 1.0f);
        }
        g.setColour(textColour);
        g.setFont(static_cast<float>(height) * 0.6f);
        g.drawFittedText(keyDescription, 4, 0, width - 8, height, juce::Justification::centred, 1);
    }
    else
    {
        juce::Path plus;
        plus.addEllipse(0.0f, 0.0f, 100.0f, 100.0f);
        plus.addRectangle(22.0f, 43.0f, 56.0f, 14.0f);
        plus.addRectangle(43.0f, 22.0f, 14.0f, 21.0f);
        plus.addRectangle(43.0f, 57.0f, 14.0f, 21.0f);
        // Even-odd filling turns the bars into holes in the disc. The upright bar is two pieces,
        // 22 to 43 and 57 to 78, that only meet the flat one, since an overlap would be filled in
        // again.
        plus.setUsingNonZeroWinding(false);
        g.setColour(textColour.darker(0.1f).withAlpha(down ? 0.7f : (over ? 0.5f : 0.3f)));
        g.fillPath(plus, plus.getTransformToScaleToFit(2.0f, 2.0f, static_cast<float>(width - 4),
                                                       static_cast<float>(height - 4), true));
    }
    if (button.hasKeyboardFocus(false))
    {
        g.setColour(textColour.withAlpha(0.4f));
        g.drawRect(0, 0, width, height);
    }
}

// Lets mouse clicks through to whatever lies beneath, stays above its siblings, and caches its
// picture so that repaints need not compute the gradient again.
ZvShadower::ZvShadower(int edge) : edge(edge)
{
    setAlwaysOnTop(true);
    setBufferedToImage(true);
    setInterceptsMouseClicks(false, false);
}

// The direction follows from the shape: a component at least as wide as it is high fades
// vertically, a taller one horizontally. Edge 0 is dark at the top or left, any other value at the
// bottom or right. At 200 x 8 with edge 0, the shadow goes from 40% black at y = 0 to clear at y =
// 8.
void ZvShadower::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const auto dark = juce::Colours::black.withAlpha(0.4f);
    const auto clear = juce::Colours::transparentBlack;
    if (b.getWidth() >= b.getHeight())
    {
        const float from = edge == 0 ? b.getY() : b.getBottom();
        const float to = edge == 0 ? b.getBottom() : b.getY();
        g.setGradientFill(juce::ColourGradient(dark, 0.0f, from, clear, 0.0f, to, false));
    }
    else
    {
        const float from = edge == 0 ? b.getX() : b.getRight();
        const float to = edge == 0 ? b.getRight() : b.getX();
        g.setGradientFill(juce::ColourGradient(dark, from, 0.0f, clear, to, 0.0f, false));
    }
    g.fillRect(b);
}
