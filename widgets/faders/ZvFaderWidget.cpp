/*
 * Draws a vertical fader and turns drags on its handle into position changes. GetGeometry derives
 * the handle's place from the widget size, the knob image and the current position; hit testing,
 * dragging and painting all go through it, so they agree on one travel distance. paint lays the
 * moving knob over a background image held in the JUCE image cache under a hash of BackgroundKey,
 * and renders it again when the cache has none. A new input to renderBackground must therefore
 * join the key too, or stale images would be shown.
 */
#include "widgets/faders/ZvFaderWidget.h"

#include "widgets/resources/ZvResources.h"
#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/style/ZvStyleDrawing.h"

#include <cmath>

ZvFaderWidget::ZvFaderWidget()
{
    SetValueCurve(4);
    SetCurveFactor(3.0f);
    SetWheelAxes(false, true);
    // A knob image that fails to load is tolerated: GetGeometry then assumes 60 x 120 and paint
    // falls back to the drawn handle.
    knob = loadResourceImage("faderknob.png");
}

void ZvFaderWidget::SetDrawnHandle(bool on) { drawnHandle = on; repaint(); }
void ZvFaderWidget::SetTickAlpha(float alpha) { tickAlpha = alpha; repaint(); }
void ZvFaderWidget::SetScaleOnRight(bool on) { scaleOnRight = on; repaint(); }
void ZvFaderWidget::SetShowTicks(bool on) { showTicks = on; repaint(); }
void ZvFaderWidget::SetShowScale(bool on) { showScale = on; repaint(); }
void ZvFaderWidget::SetReadoutStyle(int style) { readoutStyle = style; repaint(); }
void ZvFaderWidget::SetTrackWidth(float width) { trackWidth = juce::jlimit(0.0f, 1.0f, width); repaint(); }

// Example without an image, handle not drawn, width 60, height 300, position 0.75: scale 0.5,
// margin 21, knob 30 x 60, travel 240, top 60, so the handle is 30 x 18 at (15, 81). The handle
// leaves out the image's margins above and below.
ZvFaderWidget::Geometry ZvFaderWidget::GetGeometry()
{
    Geometry geo;
    const int iw = knob.isValid() ? knob.getWidth() : 60;
    const int ih = knob.isValid() ? knob.getHeight() : 120;
    geo.knobScale = static_cast<float>(getWidth()) * (drawnHandle ? 0.67f : 0.5f) / static_cast<float>(iw);
    geo.margin = static_cast<int>(geo.knobScale * 42.0f);
    geo.knobWidth = static_cast<int>(static_cast<float>(iw) * geo.knobScale);
    geo.knobHeight = static_cast<int>(static_cast<float>(ih) * geo.knobScale);
    // Zero when the widget is no taller than the knob; mouseDrag tests for that before it divides
    // by the travel.
    geo.travel = std::max(0, getHeight() - geo.knobHeight);
    const int top = static_cast<int>(std::lround((1.0f - GetPosition()) * static_cast<float>(geo.travel)));
    const int x = (getWidth() - geo.knobWidth) / 2;
    geo.handle = {x, top + geo.margin, geo.knobWidth, std::max(0, geo.knobHeight - 2 * geo.margin)};
    return geo;
}

// A maximum of 12 and a minimum of -60 give step 6 and the values 12, 6, 0 down to -60. A maximum
// of 1 halves to 0, which is raised to step 1. The list stops at 1000 values however wide the
// range is.
std::vector<int> ZvFaderWidget::TickValues() const
{
    std::vector<int> values;
    const int top = static_cast<int>(maximum);
    // Never 0 or negative: a negative maximum would otherwise loop for ever.
    const int step = std::max(1, std::abs(static_cast<int>(maximum * 0.5f)));
    for (int v = top; static_cast<float>(v) >= minimum && values.size() < 1000; v -= step)
        values.push_back(v);
    return values;
}

// Position and enabled state are left out because the background does not show them, so moving the
// handle reuses the image. The handle kind is in because it changes the knob size, and with it the
// groove's ends and the number font.
juce::String ZvFaderWidget::BackgroundKey(float scale)
{
    return juce::String(getWidth() * scale) + "x" + juce::String(getHeight() * scale) + "@" + juce::String(scale) +
           " k" + juce::String(drawnHandle ? 670 : 500) + " c" + GetTextColor().toString() + " r" +
           juce::String(minimum) + ".." + juce::String(maximum) + " cv" + juce::String(GetValueCurve()) + ":" +
           juce::String(GetCurveFactor()) + " ta" + juce::String(tickAlpha) + (scaleOnRight ? " R" : " L") +
           (showTicks ? " T" : " -") + (showScale ? "S" : "-") + " w" + juce::String(trackWidth) + " n" + getName();
}

bool ZvFaderWidget::IsInteractive(const juce::MouseEvent& e)
{
    return isEnabled() && GetGeometry().handle.contains(e.getPosition());
}

void ZvFaderWidget::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // Runs before the distance and the start position are read, so both are taken after any
    // re-anchoring.
    ReanchorIfFineChanged(e);
    const auto geo = GetGeometry();
    if (geo.travel <= 0)
        return;
    // Dividing by the travel keeps the handle level with the pointer: with travel 240, a distance
    // of 60 moves the position by 0.25, or by 0.075 in fine mode.
    const float distance = static_cast<float>(GetVerticalDragDistance(e)) / static_cast<float>(geo.travel);
    SetPosition(dragStartPosition + distance * (fine ? 0.3f : 1.0f), true);
}

juce::Image ZvFaderWidget::renderBackground(float scale)
{
    const auto geo = GetGeometry();
    // The image is sized in physical pixels, at least 1 x 1 so that it stays valid for an empty
    // widget; the transform below lets the drawing use logical coordinates.
    juce::Image image(juce::Image::ARGB, std::max(1, static_cast<int>(getWidth() * scale)),
                      std::max(1, static_cast<int>(getHeight() * scale)), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    const float W = static_cast<float>(getWidth());
    const float cx = W * 0.5f;
    // Half a knob is kept free at both ends so that a tick lies level with the handle's centre at
    // the same position. With height 300 and knob height 60, position 0.75 gives y = 270 - 0.75 *
    // 240 = 90, and the knob spans 60 to 120.
    const float top = static_cast<float>(geo.knobHeight) * 0.5f;
    const float bottom = static_cast<float>(getHeight()) - top;
    // Groove.
    const float grooveWidth = trackWidth > 0.0f ? std::max(3.0f, 8.0f * trackWidth) : 5.0f;
    // A track width of 0 gives a 5 wide groove, 0.5 gives 4, and 0.25 would give 2 but is held at
    // 3. The groove runs 2 past the outermost tick positions at each end.
    const juce::Rectangle<float> groove(cx - grooveWidth * 0.5f, top - 2.0f, grooveWidth, std::max(0.0f, bottom - top + 4.0f));
    g.setColour(juce::Colours::black.withAlpha(0.8f));
    g.fillRoundedRectangle(groove, 2.5f);
    g.setColour(juce::Colours::white.withAlpha(0.15f));
    g.drawRoundedRectangle(groove.expanded(0.5f), 3.0f, 1.0f);
    const auto textColour = GetTextColor().withAlpha(0.85f);
    if (getName().isNotEmpty())
    {
        g.setColour(textColour);
        g.setFont(juce::Font(W * 15.0f / 90.0f, getDefaultFontStyleFlags()));
        g.drawText(getName(), juce::Rectangle<float>(0.0f, 0.0f, W, top), juce::Justification::centred, false);
    }
    // Without ticks there are no scale numbers either, and labelRenderer keeps its earlier setup.
    if (!showTicks)
        return image;
    const float fontHeight = W * (drawnHandle ? 28.0f : 15.0f) / 90.0f;
    labelRenderer.setColour(textColour);
    labelRenderer.setFont(juce::Font(fontHeight, getDefaultFontStyleFlags()), scale);
    const int nw = labelRenderer.getStringWidth("00");
    const int nh = labelRenderer.getHeight();
    const int na = labelRenderer.getAscent();
    const float tickLength = W * 0.1f;
    const float tx = scaleOnRight ? cx + 4.5f : cx - 4.5f - tickLength;
    // Right-aligned numbers end just before the ticks (after them on the right side), whole even where the
    // fader is too narrow for that.
    const juce::Font numberFont(fontHeight, getDefaultFontStyleFlags());
    const auto numberRight = [&](const juce::String& text) {
        return scaleOnRight ? static_cast<int>(tx + tickLength + 2.0f) + nw
                            : std::max(static_cast<int>(tx - 1.5f),
                                       static_cast<int>(std::ceil(numberFont.getStringWidthFloat(text))) + 1);
    };
    // Far outside the widget, so the first tick and the first number pass their distance tests.
    float lastNumberY = -1.0e9f, lastTickY = -1.0e9f;
    bool numbersDone = false;
    const auto ticks = TickValues();
    for (size_t i = 0; i < ticks.size(); ++i)
    {
        const float p = static_cast<float>(ValueToPosition(ticks[i]));
        const float y = bottom - p * (bottom - top);
        // Where the curve crowds the ticks they would merge into a bar: one in 4 pixels at most.
        if (std::abs(y - lastTickY) < 4.0f)
            continue;
        // Updated for drawn ticks only, so the 4 pixel gap is measured from the last visible tick.
        // A skipped tick also loses its number.
        lastTickY = y;
        g.setColour(textColour.withMultipliedAlpha(tickAlpha));
        g.fillRect(juce::Rectangle<float>(tx, y - 0.5f, tickLength, 1.0f));
        // Numbers go to every second value, starting with the maximum: 12, 0, -12 and so on in the
        // example of step 6. Signs are dropped below, and the first number of three digits ends
        // the numbering while the ticks go on.
        if (i % 2 != 0 || numbersDone || !showScale)
            continue;
        const auto text = juce::String(std::abs(ticks[i]));
        if (text.length() > 2)
        {
            numbersDone = true;
            continue;
        }
        // Numbers never touch.
        if (std::abs(y - lastNumberY) < static_cast<float>(nh) + 1.0f)
            continue;
        lastNumberY = y;
        g.setColour(textColour);
        labelRenderer.drawText(g, text, numberRight(text), static_cast<int>(y + static_cast<float>(na / 4)),
                               juce::Justification::right, 0);
    }
    return image;
}

void ZvFaderWidget::paint(juce::Graphics& g)
{
    const float scale = getContextPixelScale(g);
    const auto hash = BackgroundKey(scale).hashCode64();
    auto background = juce::ImageCache::getFromHashCode(hash);
    if (!background.isValid())
    {
        background = renderBackground(scale);
        juce::ImageCache::addImageToCache(background, hash);
    }
    {
        juce::Graphics::ScopedSaveState state(g);
        // Undoes the context's scale so that the image's pixels map one to one to the screen's;
        // the saved state ends before the knob is drawn in logical coordinates.
        g.addTransform(juce::AffineTransform::scale(1.0f / scale));
        g.drawImageAt(background, 0, 0);
    }
    const auto geo = GetGeometry();
    // The same formula as in GetGeometry, but for the whole image including its margins. Both must
    // change together, or presses would miss the visible knob.
    const int top = static_cast<int>(std::lround((1.0f - GetPosition()) * static_cast<float>(geo.travel)));
    const juce::Rectangle<int> knobArea((getWidth() - geo.knobWidth) / 2, top, geo.knobWidth, geo.knobHeight);
    if (!drawnHandle && knob.isValid())
    {
        g.setOpacity(isEnabled() ? 1.0f : 0.5f);
        g.drawImage(knob, knobArea.toFloat());
    }
    else if (geo.handle.getHeight() > 0)
    {
        // Reached for the drawn handle and also when the image is missing. The dark line drawn
        // last marks the handle's centre, the height at which the ticks are read.
        const auto h = geo.handle.toFloat();
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.fillRoundedRectangle(h.translated(0.0f, 2.0f), 3.0f);
        juce::ColourGradient grad(juce::Colour(0xffe8e8e8), 0.0f, h.getY(), juce::Colour(0xff5a5a5a), 0.0f, h.getBottom(), false);
        grad.addColour(0.2, juce::Colour(0xffc8c8c8));
        grad.addColour(0.45, juce::Colour(0xff9a9a9a));
        grad.addColour(0.5, juce::Colour(0xff3a3a3a));
        grad.addColour(0.55, juce::Colour(0xff9a9a9a));
        grad.addColour(0.8, juce::Colour(0xff7a7a7a));
        g.setGradientFill(grad);
        g.fillRoundedRectangle(h, 3.0f);
        g.setColour(juce::Colours::black.withAlpha(0.8f));
        g.drawRoundedRectangle(h, 3.0f, 1.0f);
        g.setColour(juce::Colour(9, 25, 38));
        g.fillRect(juce::Rectangle<float>(h.getX() + 2.0f, h.getCentreY() - 1.0f, h.getWidth() - 4.0f, 2.0f));
    }
    paintStateOverlay(g);
}
