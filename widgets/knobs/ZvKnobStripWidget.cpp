/*
 * Draws a knob as one cell cut from a strip picture, or as value text with an arc band, and turns
 * vertical or other drag distance into a position. The constructor applies the flagged fields of a
 * record and then the style, which sets the frame count and cell size that painting, hit testing
 * and click handling read. paint() also stores the centre and radii that hitTest() uses, so the
 * clickable circle is that of the last paint. When buffered, OwnPicture announces a whole render
 * through wholePictureScale just around the paint call.
 */
#include "widgets/knobs/ZvKnobStripWidget.h"

#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/knobs/ZvKnobFrames.h"
#include "widgets/resources/ZvResources.h"

#include <cmath>

namespace
{
struct StripEntry
{
    const char* image;
    int frames;
    bool ringMargin;
};

// Indexed directly by style, 0 to 10. SetKnobStyle() clamps to the same range, so a new row also
// needs the upper clamp raised.
constexpr StripEntry kStrips[] = {
    {"knobs_alpha_128.webp", 270, true},       {"knob_array_light.webp", 271, true},
    {"knob_array_dark.webp", 271, true},       {nullptr, 271, true},
    {"knob_array_brushed.webp", 271, true},    {"knob_array_brushed.webp", 271, true},
    {"medium_knob_array_dark.webp", 271, true}, {"medium_knob_array.webp", 271, true},
    {"zv_knob_70_black_128.webp", 271, false}, {"zv_knob_70_black_128.webp", 271, true},
    {"medium_knob_array.webp", 271, true},
};

// Builds a closed ring segment: along the inner arc, then back along the outer one. JUCE measures
// the angles clockwise from the top, so -135 to 135 leaves the gap at the bottom. Sorting the
// angles lets callers pass them in either order.
juce::Path band(float cx, float cy, float inner, float outer, float fromDeg, float toDeg)
{
    const float a = juce::degreesToRadians(std::min(fromDeg, toDeg));
    const float b = juce::degreesToRadians(std::max(fromDeg, toDeg));
    juce::Path p;
    p.addCentredArc(cx, cy, inner, inner, 0.0f, a, b, true);
    p.addCentredArc(cx, cy, outer, outer, 0.0f, b, a, false);
    p.closeSubPath();
    return p;
}
} // namespace

// The toolkit's buffered picture (the same pixels, rendered the same way) that marks a whole render.
class ZvKnobStripWidget::OwnPicture : public juce::CachedComponentImage
{
public:
    explicit OwnPicture(ZvKnobStripWidget& knob) : owner(knob) {}

    void paint(juce::Graphics& g) override
    {
        // The picture is held in physical pixels: a 66 x 66 knob at scale 2 gets a 132 x 132
        // image.
        scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto compBounds = owner.getLocalBounds();
        const auto imageBounds = compBounds * scale;
        // A new size or scale discards the old pixels, so the valid area must be emptied with
        // them.
        if (image.isNull() || image.getBounds() != imageBounds)
        {
            image = juce::Image(owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                                juce::jmax(1, imageBounds.getWidth()), juce::jmax(1, imageBounds.getHeight()),
                                !owner.isOpaque());
            validArea.clear();
        }
        // Just the stale part is rendered again; the areas still valid are clipped out so their
        // pixels survive.
        if (!validArea.containsRectangle(compBounds))
        {
            juce::Graphics imG(image);
            auto& lg = imG.getInternalContext();
            lg.addTransform(juce::AffineTransform::scale(scale));
            for (auto& i : validArea)
                lg.excludeClipRectangle(i);
            // Old pixels are replaced with transparency first, otherwise translucent edges would
            // blend over their previous drawing.
            if (!owner.isOpaque())
            {
                lg.setFill(juce::Colours::transparentBlack);
                lg.fillRect(compBounds, true);
                lg.setFill(juce::Colours::black);
            }
            // Whole: nothing of it valid and no child clipping the knob's paint.
            const bool whole = validArea.isEmpty() && owner.getNumChildComponents() == 0;
            // Set for this one call and zeroed after it, so a paint by another route sees 0 and
            // draws straight from the strip.
            owner.wholePictureScale = whole ? scale : 0.0f;
            // The true leaves the component's alpha out of the picture; it is applied once, when
            // the picture is drawn below.
            owner.paintEntireComponent(imG, true);
            owner.wholePictureScale = 0.0f;
        }
        validArea = compBounds;
        g.setColour(juce::Colours::black.withAlpha(owner.getAlpha()));
        // Maps the picture back to component units: 66 / 132 = 0.5, which the context's scale of 2
        // turns into one image pixel per screen pixel.
        g.drawImageTransformed(image,
                               juce::AffineTransform::scale(static_cast<float>(compBounds.getWidth()) /
                                                                static_cast<float>(imageBounds.getWidth()),
                                                            static_cast<float>(compBounds.getHeight()) /
                                                                static_cast<float>(imageBounds.getHeight())),
                               false);
    }

    bool invalidateAll() override
    {
        validArea.clear();
        // True lets JUCE pass the repaint on to the parent, which has to draw the refreshed
        // picture.
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        validArea.subtract(area);
        return true;
    }
    // The valid area can stay as it is: the next paint finds a null image and clears it.
    void releaseResources() override { image = juce::Image(); }

private:
    ZvKnobStripWidget& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;
    float scale = 1.0f;
};

void ZvKnobStripWidget::SetBufferedToImage(bool on)
{
    // Whatever cached picture is present counts as buffered, so repeating a call neither rebuilds
    // nor drops it.
    if (on == (getCachedComponentImage() != nullptr))
        return;
    // Without the toolkit's own picture (it asserts when it meets another kind).
    setCachedComponentImage(on ? new OwnPicture(*this) : nullptr);
}

// Fields whose flag is clear keep the member defaults, with curve 1 and style 7. Flags of 65, for
// example, take the style (1) and the curve (64) alone. The style is applied last, so one strip is
// loaded whatever the record holds.
ZvKnobStripWidget::ZvKnobStripWidget(const ZvKnobStyleRecord* record)
{
    SetValueCurve(1);
    int style = 7;
    if (record != nullptr)
    {
        const auto f = record->flags;
        if (f & 1)
            style = record->style;
        if (f & 2)
            ringMode = record->ringMode;
        // The casts keep the low 8 bits, so a component of 256 becomes 0 rather than 255.
        if (f & 4)
            ringColour = juce::Colour(static_cast<juce::uint8>(record->red), static_cast<juce::uint8>(record->green),
                                      static_cast<juce::uint8>(record->blue), static_cast<juce::uint8>(record->alpha));
        if (f & 8)
            ringThickness = record->thickness;
        if (f & 16)
            ringGap = record->gap;
        if (f & 32)
            labelPosition = record->labelPosition;
        if (f & 64)
        {
            SetValueCurve(record->curveMode);
            if (record->curveMode == 2)
                SetCurveFactor(1000.0f);
        }
    }
    SetKnobStyle(style);
}

// Does not clamp as SetKnobStyle() does: 11 gives null here but selects style 10 there. Null also
// comes back for style 3, whose row has no picture.
const char* ZvKnobStripWidget::StripImageName(int style)
{
    return style >= 0 && style < int(std::size(kStrips)) ? kStrips[style].image : nullptr;
}

void ZvKnobStripWidget::SetKnobStyle(int style)
{
    style = juce::jlimit(-1, 10, style);
    knobStyle = style;
    // Zero cell sizes are what paint(), hitTest() and mouseUp() take as "no strip", and a zero
    // frame count makes FrameForPosition() return -1.
    if (style < 0)
    {
        frameCount = columns = rows = cellWidth = cellHeight = 0;
        ringMargin = true;
        repaint();
        return;
    }
    const auto& entry = kStrips[style];
    if (entry.image != nullptr)
        strip = loadResourceImage(entry.image);
    frameCount = entry.frames;
    ringMargin = entry.ringMargin;
    // The 272 cells hold 270 or 271 frames, so the last one or two cells are not reached.
    columns = 16;
    rows = 17;
    // A picture that failed to load gives zero-sized cells, and the knob falls back to text and
    // ring. A picture 2048 wide gives cells of 128.
    cellWidth = strip.isValid() ? strip.getWidth() / columns : 0;
    cellHeight = strip.isValid() ? strip.getHeight() / rows : 0;
    SetEphemeralReadoutOptions(true, false);
    repaint();
}

// Rounds to the nearest frame: with 271 frames, 0.5 gives 270 * 0.5 = 135. Non-finite positions
// become 0 first, because converting NaN to int is undefined.
int ZvKnobStripWidget::FrameForPosition(float p) const
{
    if (frameCount <= 0)
        return -1;
    if (!std::isfinite(p))
        p = 0.0f;
    const int n = static_cast<int>(std::roundf(static_cast<float>(frameCount - 1) * juce::jlimit(0.0f, 1.0f, p)));
    return juce::jlimit(0, frameCount - 1, n);
}

// Frames run left to right, then down: frame 135 is column 7, row 8, since 8 * 16 + 7 = 135. The
// single-row branch also avoids dividing by zero columns when no strip is set.
juce::Point<int> ZvKnobStripWidget::CellOfFrame(int frame) const
{
    if (columns >= 2 && rows >= 2)
        return {frame % columns, frame / columns};
    return {frame, 0};
}

// Scales with the width alone: a knob 132 wide gets 28 for position 2 and 25.6 otherwise.
float ZvKnobStripWidget::LabelHeight() const
{
    const auto W = static_cast<float>(getWidth());
    return labelPosition == 2 ? W * 14.0f / 66.0f : W * 12.8f / 66.0f;
}

// A full-width box for the value text, centred vertically: a 66 x 100 knob gives y 37 and height
// 25. The slot number is ignored.
juce::Rectangle<int> ZvKnobStripWidget::GetDrawingBounds(unsigned int)
{
    const float L = static_cast<float>(getWidth()) * 25.0f / 66.0f;
    return {0, static_cast<int>((static_cast<float>(getHeight()) - L) * 0.5f), getWidth(), static_cast<int>(L)};
}

bool ZvKnobStripWidget::hitTest(int x, int y)
{
    bool allowSelf = false, allowChildren = false;
    getInterceptsMouseClicks(allowSelf, allowChildren);
    const bool hasStrip = showFilmStrip && cellWidth > 0 && cellHeight > 0;
    // JUCE looks for a child under the point only after this returns true, so a narrower answer
    // would cut children off.
    if (allowChildren && getNumChildComponents() > 0)
        return true;
    // These are the cases in which paint() draws no ring; the whole rectangle then reacts instead
    // of the circle.
    if ((hasStrip && ringMode <= 1) || (!hasStrip && ringMode == 0))
        return true;
    return knobCentre.getDistanceFrom({static_cast<float>(x), static_cast<float>(y)}) < outerRadius;
}

void ZvKnobStripWidget::mouseDown(const juce::MouseEvent& e)
{
    movedSinceDown = false;
    ZvParameterControlWidget::mouseDown(e);
}

void ZvKnobStripWidget::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    ReanchorIfFineChanged(e);
    if (e.getPosition() != dragStartPoint)
        movedSinceDown = true;
    // A drag distance of 250 moves the position by 1.0, or 1000 in fine mode.
    const float perPixel = fine ? 0.001f : 0.004f;
    // Computed from the start position each time, so rounding does not build up over a long drag.
    SetPosition(dragStartPosition + static_cast<float>(GetDragDistance(e)) * perPixel, true);
}

void ZvKnobStripWidget::mouseUp(const juce::MouseEvent& e)
{
    // Decided before the base class handles the release, since dragging is base state that the
    // call may change.
    const bool click = dragging && !movedSinceDown && !e.mouseWasDraggedSinceMouseDown();
    ZvParameterControlWidget::mouseUp(e);
    const bool hasStrip = showFilmStrip && cellWidth > 0 && cellHeight > 0;
    // A plain click on a text knob (no strip) opens the text editor.
    if (click && !hasStrip && CanEditText())
        ShowTextEditor(0);
}

// Reads the second float of the data source as a linear level and converts it to decibels: 1.0 is
// 0 dB, 0.5 about -6 dB. Zero, negative and non-finite levels give position 0. An unchanged result
// causes no repaint.
void ZvKnobStripWidget::UpdateMeterDisplay()
{
    const auto* source = static_cast<const float*>(GetDataSource());
    if (source == nullptr)
        return;
    const float level = source[1];
    float m = 0.0f;
    if (level > 0.0f && std::isfinite(level))
        m = static_cast<float>(ValueToPosition(20.0 * std::log10(static_cast<double>(level))));
    m = juce::jlimit(0.0f, 1.0f, std::isfinite(m) ? m : 0.0f);
    if (m != meterPosition)
    {
        meterPosition = m;
        repaint();
    }
}

void ZvKnobStripWidget::paint(juce::Graphics& g)
{
    const auto W = static_cast<float>(getWidth());
    const auto H = static_cast<float>(getHeight());
    const float t = ringThickness, gap = ringGap;
    // Ring thickness plus the size of the gap, as fractions of the width: 0.1 and 0.01 at width 66
    // give 9.26 with the 2 pixels added.
    const float bandWidth = (gap < 0 ? t - gap : t + gap) * W + 2.0f;
    const bool hasStrip = showFilmStrip && cellWidth > 0 && cellHeight > 0;
    // The sign of the gap picks which radius is fixed first. At width 66 and thickness 0.1, a gap
    // of 0.01 gives outer 29 and inner 22.4; a gap of -0.01 gives inner 23 and outer 30.6.
    if (gap >= 0)
    {
        outerRadius = static_cast<float>(getWidth() / 2 - 4);
        innerRadius = outerRadius - W * t;
    }
    else
    {
        innerRadius = static_cast<float>(getWidth() / 2 - static_cast<int>(bandWidth) - 1);
        outerRadius = W * t + innerRadius + 1.0f;
    }
    float dw = W, dh = ringMode > 0 ? W : H;
    int x = 0, y = 1;
    if (hasStrip)
    {
        const int B = ringMargin ? static_cast<int>(bandWidth) : 0;
        // The tighter direction wins. A 66 x 90 knob with 128-pixel cells and B = 9 compares 81 /
        // 128 with 48 / 128, so the frame is drawn 48 wide at x = 9.
        const float s = std::min((H - static_cast<float>(B)) / static_cast<float>(cellHeight),
                                 (W - 2.0f * static_cast<float>(B)) / static_cast<float>(cellWidth));
        // A widget smaller than its margins gives a negative scale; zero keeps the size from
        // turning negative.
        dw = static_cast<float>(cellWidth) * std::max(s, 0.0f);
        dh = static_cast<float>(cellHeight) * std::max(s, 0.0f);
        x = static_cast<int>((W - dw) * 0.5f);
        y = labelPosition == 1 ? static_cast<int>(H) - B - static_cast<int>(dw) - 2 : B + 2;
    }
    const float L = LabelHeight();
    if (labelPosition == 1 || labelPosition == 2)
    {
        float top = 0.0f;
        if (labelPosition == 1)
        {
            // Position 1 puts the label at the bottom and lifts the knob clear of it: in the 66 x
            // 90 example y goes from 31 to 14. Position 2 puts the label at the top and pushes the
            // knob down, stopping short of the lower edge.
            y = std::max(1, static_cast<int>(static_cast<float>(y) - (L + 4.0f)));
            top = H - L - 1.0f;
        }
        else
            y = std::min(static_cast<int>(H) - static_cast<int>(dw) - 1, static_cast<int>(static_cast<float>(y) + L - 4.0f));
        g.setColour(GetTextColor85());
        g.setFont(juce::Font(L, ZvWidgetSettings::defaultFontStyleFlags()));
        // Long names are narrowed (then made smaller) to fit the knob's width rather than cut.
        g.drawFittedText(getName(), juce::Rectangle<float>(0.0f, top, W, L).toNearestInt(), juce::Justification::centred,
                         1, 0.75f);
    }
    // Taken after the label shift, so the ring and the hit circle follow the knob's final place.
    knobCentre = {static_cast<float>(x) + dw * 0.5f, static_cast<float>(y) + dh * 0.5f};
    if (hasStrip)
    {
        const int frame = FrameForPosition(GetPosition());
        const auto cell = CellOfFrame(frame);
        const float opacity = isEnabled() ? 1.0f : 0.5f;
        const juce::Rectangle<int> area(x, y, static_cast<int>(dw), static_cast<int>(dh));
        const juce::Rectangle<int> source(cell.x * cellWidth, cell.y * cellHeight, cellWidth, cellHeight);
        // A false result from draw() falls through to the ordinary scaled drawing. The first
        // success sets usedKeptFrame, which stays set and changes the last argument from then on.
        if (wholePictureScale > 0.0f &&
            ZvKnobFrames::draw(g, strip, getLocalBounds(), area, source, opacity, wholePictureScale, !usedKeptFrame))
            usedKeptFrame = true;
        else
        {
            g.setOpacity(opacity);
            g.drawImage(strip, x, y, static_cast<int>(dw), static_cast<int>(dh), source.getX(), source.getY(),
                        cellWidth, cellHeight);
        }
        // Restored so that the dimming of a disabled knob does not carry over to what is drawn
        // next.
        g.setOpacity(1.0f);
        if (ringMode > 1)
            paintVectorKnob(g, knobCentre.x, knobCentre.y);
    }
    else
    {
        // Without a strip the ring starts at mode 1, which shows the bare track; over a strip it
        // starts at mode 2.
        if (ringMode > 0)
            paintVectorKnob(g, knobCentre.x, knobCentre.y);
        g.setColour(GetUseTextColor() ? GetTextColor() : GetTextColor85());
        g.setFont(GetWidgetFont());
        g.drawText(GetValueText(0), GetDrawingBounds(0), juce::Justification::centred, false);
    }
    paintStateOverlay(g);
}

void ZvKnobStripWidget::paintVectorKnob(juce::Graphics& g, float cx, float cy)
{
    const float p = GetPosition();
    const float m = meterPosition;
    const float alpha = isEnabled() ? 1.0f : 0.4f;
    const auto track = band(cx, cy, innerRadius, outerRadius, -135.0f, 135.0f);
    g.setColour(juce::Colours::black.withAlpha(alpha));
    g.fillPath(track);
    float a = 0.0f, b = 0.0f;
    // Picks the lit arc in degrees. For p = 0.25, mode 2 lights -135 to -67.5, mode 3 -67.5 to the
    // top, mode 4 33.75 to each side of the top, mode 6 -67.5 to 135, and mode 8 101.25 to each
    // side. Modes 5 and 7 repeat 2 and 6 with the meter position.
    switch (ringMode)
    {
        case 2: a = -135.0f; b = p * 270.0f - 135.0f; break;
        case 3:
            a = p < 0.5f ? -(0.5f - p) * 270.0f : 0.0f;
            b = p < 0.5f ? 0.0f : (p - 0.5f) * 270.0f;
            break;
        case 4: a = p * 135.0f; b = -p * 135.0f; break;
        case 5: a = -135.0f; b = m * 270.0f - 135.0f; break;
        case 6: a = 135.0f; b = p * 270.0f - 135.0f; break;
        case 7: a = 135.0f; b = m * 270.0f - 135.0f; break;
        case 8: a = (1.0f - p) * 135.0f; b = -(1.0f - p) * 135.0f; break;
        default: break;
    }
    // Equal ends mean nothing is lit, as in mode 3 at 0.5 or in a mode the switch does not list.
    if (a != b)
    {
        g.setColour(ringColour.withMultipliedAlpha(alpha));
        g.fillPath(band(cx, cy, innerRadius, outerRadius, juce::jlimit(-135.0f, 135.0f, a), juce::jlimit(-135.0f, 135.0f, b)));
    }
    // Stroked last so the outline stays visible over the lit arc.
    g.setColour(GetTextColor().withAlpha(0.25f));
    g.strokePath(track, juce::PathStrokeType(1.0f));
}
