/*
 * Paints a level bar by cutting areas out of a prebuilt shaded image, and keeps what outlives a
 * draw: the holds, the highest over count, the clip flash and a record of what was last shown.
 * hasChanged and changedArea compare new levels with that state, so a caller can decide whether
 * and where to repaint; draw then advances it. shownFor builds the record for both the prediction
 * and the paint, which keeps them in step. The setters for range, zones and colours only store
 * values: rebuildImage must run before the shading follows them.
 */
#include "displays/meters/ZvMeterRenderer.h"

#include <algorithm>
#include <cmath>

ZvMeterRenderer::ZvMeterRenderer(juce::Rectangle<int> rect, bool overZoneOff, ZvDisplayClock c)
    : overZoneDisabled(overZoneOff), clock(std::move(c))
{
    lastLevels.peak = 1000.0f; // the first comparison reports a change
    lastHoldChange = nowSixtieths();
    // setBounds ignores a rectangle equal to the current one, so this negative-sized start value
    // makes the constructor's call build the image.
    bounds = { -1, -1, -1, -1 };
    setBounds(rect);
}

std::uint32_t ZvMeterRenderer::nowSixtieths() const
{
    const double seconds = clock ? clock() : 0.0;
    // The step through 64 bits keeps large clock values defined; the narrowing then wraps modulo
    // 2^32, which the unsigned subtraction in draw tolerates.
    return std::uint32_t(std::int64_t(seconds * 60.0));
}

void ZvMeterRenderer::setBounds(juce::Rectangle<int> rect)
{
    if (rect == bounds)
        return;
    bounds = barArea = rect;
    // A square area counts as horizontal.
    vertical = rect.getWidth() < rect.getHeight();
    rebuildImage();
}

int ZvMeterRenderer::pos(float value) const
{
    return law.pos(value, vertical ? barArea.getHeight() : barArea.getWidth());
}

void ZvMeterRenderer::setRange(float max, float min, std::uint8_t ratioLaw)
{
    law = { max, min, ratioLaw };
}

void ZvMeterRenderer::setZones(double z1, double z2, double z3)
{
    zone1 = z1;
    zone2 = z2;
    zone3 = z3;
}

void ZvMeterRenderer::setColour(int index, juce::Colour colour)
{
    if (index >= 0 && index < 5)
        colours[index] = colour;
}

juce::Colour ZvMeterRenderer::getColour(int index) const
{
    return index >= 0 && index < 5 ? colours[index] : juce::Colour();
}

// Bars with equal keys share one cached image, so every setting that affects its pixels has to be
// in the key. Colours 3 and 4 are left out because only the markers use them.
juce::int64 ZvMeterRenderer::imageKey() const
{
    juce::String key(vertical ? "ZvMeterBarV" : "ZvMeterBarH");
    key << "," << barArea.getWidth() << "," << barArea.getHeight() << "," << zone1 << "," << zone2 << ","
        << zone3 << "," << 2 * int(law.ratioLaw) << "," << law.min << "," << law.max << "," << 10000;
    for (int i = 0; i < 3; ++i)
        key << "," << juce::String::toHexString(int(colours[i].getARGB()));
    return key.hashCode64();
}

void ZvMeterRenderer::rebuildImage()
{
    const juce::int64 key = imageKey();
    barImage = juce::ImageCache::getFromHashCode(key);
    if (barImage.isValid())
        return;
    const int len = vertical ? barArea.getHeight() : barArea.getWidth();
    const int across = vertical ? barArea.getWidth() : barArea.getHeight();
    if (len <= 0)
    {
        barImage = {};
        return;
    }
    const int thickness = std::max(1, across);
    juce::Image image(juce::Image::RGB, vertical ? thickness : len, vertical ? len : thickness, true);
    const int p1 = law.pos(float(zone1), len), p2 = law.pos(float(zone2), len), p3 = law.pos(float(zone3), len);

    std::vector<float> shade(static_cast<std::size_t>(thickness));
    // Brightness across the bar follows the square root of a half sine, sampled so that neither
    // edge reaches zero. Thickness 3 samples 45, 90 and 135 degrees and gives about 0.84, 1 and
    // 0.84.
    const float f = float(1.0 / (thickness + 1));
    for (int c = 0; c < thickness; ++c)
        shade[std::size_t(c)] = std::sqrt(std::max(0.0f, std::sin(float(c + 1) * f * juce::MathConstants<float>::pi)));

    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int k = 0; k < len; ++k)
    {
        juce::Colour zone;
        // The divisors below can't be zero: the second branch needs p1 <= k < p2, hence p2 > p1,
        // and the third likewise needs p3 > p2. With p1 = 10 and p2 = 20, k = 15 mixes colours 0
        // and 1 equally.
        if (k < p1)
            zone = colours[0];
        else if (k < p2)
            zone = colours[0].interpolatedWith(colours[1], float(k - p1) / float(p2 - p1));
        else if (k < p3)
            zone = colours[1].interpolatedWith(colours[2], float(k - p2) / float(p3 - p2));
        else
            zone = colours[2];
        // Darkening one pixel step in four along the bar produces the segment lines.
        const float segment = (k % 4 == 0) ? 0.85f : 1.0f;
        if (vertical && k == 0)
            continue; // its row len - k lies outside the image
        for (int c = 0; c < thickness; ++c)
        {
            const juce::Colour pixel = zone.withMultipliedBrightness(shade[std::size_t(c)] * segment);
            if (vertical)
                pixels.setPixelColour(c, len - k, pixel);
            else
                pixels.setPixelColour(k, c, pixel);
        }
    }
    juce::ImageCache::addImageToCache(image, key);
    barImage = image;
}

void ZvMeterRenderer::fillWithBar(juce::Graphics& g, juce::Rectangle<int> area) const
{
    // Callers may pass areas that stick out of the bar. The vertical cap at position 0 starts one
    // row above the bottom, so only one of its four rows survives here.
    area = area.getIntersection(barArea);
    if (area.isEmpty() || !barImage.isValid())
        return;
    const float anchorY = float(barArea.getY() + (vertical ? 2 : 0));
    // The image is anchored to the bar, not to the filled area, so a pixel keeps its zone colour
    // whatever the level; a fill merely uncovers part of the image.
    g.setFillType(juce::FillType(barImage, juce::AffineTransform::translation(1.0f, anchorY)));
    g.setOpacity(1.0f);
    g.fillRect(area);
}

void ZvMeterRenderer::drawMarker(juce::Graphics& g, float value, juce::Colour colour) const
{
    const juce::Colour light(192, 192, 192), dark(128, 128, 128);
    const int x = barArea.getX(), y = barArea.getY(), w = barArea.getWidth(), h = barArea.getHeight();
    if (vertical)
    {
        // The marker takes three rows: light, colour, dark. At full length the light row lies two
        // pixels above the bar, and at position 0 the dark row lies one below it; the 2-pixel
        // margin in changedArea covers both.
        const int Y = y + h - 1 - pos(value);
        g.setColour(colour);
        g.drawHorizontalLine(Y, float(x + 1), float(x + w - 1));
        g.setColour(light);
        g.drawHorizontalLine(Y - 1, float(x + 1), float(x + w));
        g.drawVerticalLine(x, float(Y - 1), float(Y + 2));
        g.setColour(dark);
        g.drawHorizontalLine(Y + 1, float(x + 1), float(x + w));
        g.drawVerticalLine(x + w - 1, float(Y), float(Y + 1));
        return;
    }
    const int X = x + pos(value);
    g.setColour(dark);
    g.drawVerticalLine(X + 1, float(y + 1), float(y + h));
    g.drawHorizontalLine(y + h - 1, float(X - 1), float(X + 1));
    g.setColour(colour);
    g.drawVerticalLine(X, float(y + 1), float(y + h - 1));
    g.setColour(light);
    g.drawVerticalLine(X - 1, float(y), float(y + h - 1));
    g.drawHorizontalLine(y, float(X - 1), float(X + 2));
}

void ZvMeterRenderer::draw(juce::Graphics& g, ZvMeterLevels& levels)
{
    forceRedraw = false;
    lastLevels = levels;
    if (barArea.getWidth() <= 0 || barArea.getHeight() <= 0)
        return;

    // The flash fades per draw, not per unit of time: after a clip the red background goes 255,
    // 204, 163 over successive draws.
    clipFlash *= clipDecay;
    if (!reductionStyle && levels.peak > kClipLevel)
        clipFlash = 1.0f;
    const juce::Colour background(juce::uint8(int(clipFlash * 255.0f)), 0, 0);

    maxOverCount = std::max(maxOverCount, levels.overCount);

    // Both holds share lastHoldChange, so a new maximum of either peak or RMS prolongs the two
    // together.
    const std::uint32_t now = nowSixtieths();
    const float rmsSource = std::max(levels.rmsHoldInput, levels.rms);
    if (rmsSource > heldRms)
    {
        heldRms = rmsSource;
        lastHoldChange = now;
    }
    const float peakSource = std::max(levels.peakHoldInput, levels.peak);
    if (peakSource > heldPeak)
    {
        heldPeak = peakSource;
        lastHoldChange = now;
    }
    // Recording the held values in place of the inputs makes hasChanged report a change, outside
    // the reduction style, while a hold stands above its input. Draws therefore go on and the hold
    // gets its chance to expire.
    drawnHeldPeak = lastLevels.peakHoldInput = heldPeak;
    drawnHeldRms = lastLevels.rmsHoldInput = heldRms;
    // Taken before the expiry step at the end, so the record describes the markers this draw
    // really paints.
    drawn = shownFor(levels, clipFlash, maxOverCount, heldPeak);

    const int x = barArea.getX(), y = barArea.getY(), w = barArea.getWidth(), h = barArea.getHeight();
    const int bottom = y + h;
    g.setColour(background);
    g.fillRect(barArea);

    if (!overZoneDisabled && maxOverCount > 0)
    {
        g.setColour(juce::Colour(255, 0, 0));
        // The red runs from the clip level to the far end. With the default law, max 2 and 200
        // pixels the clip level sits at 186, which leaves 14 pixels red.
        const int p = pos(kClipLevel);
        if (vertical)
            g.fillRect(x, y, w, h - p);
        else
            g.fillRect(x + p, y, w - p, h);
    }

    const int cap = int(capLength);
    if (!reductionStyle)
    {
        const int r = pos(levels.rms), p = pos(levels.peak);
        if (vertical)
        {
            fillWithBar(g, { x, bottom - r, w, r });
            fillWithBar(g, { x, bottom - 1 - p, w, cap });
        }
        else
        {
            fillWithBar(g, { x, y, r, h });
            fillWithBar(g, { x + p - cap, y, cap, h });
        }
        juce::Graphics::ScopedSaveState state(g);
        drawMarker(g, heldPeak, colours[4]);
        if (averageMarkerEnabled)
            drawMarker(g, levels.average, colours[3]);
    }
    else
    {
        // Here the bar fills from the level to the far end, so a lower peak makes it longer: a
        // vertical bar of 100 rows with p = 70 fills the top 29.
        const int p = pos(levels.peak);
        if (vertical)
            fillWithBar(g, { x, y, w, bottom - 1 - p - y });
        else
            fillWithBar(g, { x + p, y, w - p, h });
    }

    // Hold expiry: in floating point, so the hold lasts just over holdTime.
    if (holdTime < double(std::uint32_t(now - lastHoldChange)) / 60.0)
    {
        // With a hold time of 2 seconds, 120 sixtieths are not yet enough and 121 are. The levels'
        // hold inputs are cleared along with the held values, or the next draw would take the old
        // hold back from them. maxOverCount stays, so the over zone remains until resetHolds.
        heldPeak = heldRms = 0.0f;
        levels.peakHoldInput = levels.rmsHoldInput = 0.0f;
        levels.spare = 0.0f;
        levels.spareCount = 0;
        levels.overCount = 0;
        lastHoldChange = now;
    }
}

bool ZvMeterRenderer::hasChanged(const ZvMeterLevels& levels) const
{
    // A difference counts only if one of the two values is above zero, so 0 against -0.5 is no
    // change.
    const auto differs = [](float drawn, float now) { return drawn != now && (drawn > 0.0f || now > 0.0f); };
    if (forceRedraw)
        return true;
    if (differs(lastLevels.peak, levels.peak))
        return true;
    // The reduction style paints neither RMS nor markers, so the peak alone decides.
    if (reductionStyle)
        return false;
    if (differs(lastLevels.rms, levels.rms) || differs(lastLevels.average, levels.average)
        || differs(lastLevels.peakHoldInput, levels.peakHoldInput)
        || differs(lastLevels.rmsHoldInput, levels.rmsHoldInput))
        return true;
    if (lastLevels.overCount != levels.overCount || lastLevels.spare != levels.spare
        || lastLevels.spareCount != levels.spareCount)
        return true;
    for (int i = 0; i < 4; ++i)
        if (lastLevels.reserved[i] != levels.reserved[i])
            return true;
    // Expiry clears the held values after the markers were painted; the drawn copies then differ,
    // which brings one more draw to move the markers.
    return drawnHeldPeak != heldPeak || drawnHeldRms != heldRms;
}

// Repeats the row arithmetic of draw and drawMarker. A change to either must be made here too, or
// changedArea would miss rows that need painting. averageRow is 0 while that marker is off, so its
// level can't matter.
ZvMeterRenderer::Shown ZvMeterRenderer::shownFor(const ZvMeterLevels& levels, float flash, std::int32_t overs,
                                                 float held) const
{
    Shown s;
    s.valid = true;
    s.background = juce::uint8(int(flash * 255.0f));
    s.overZone = !overZoneDisabled && overs > 0;
    const int y = barArea.getY(), h = barArea.getHeight(), bottom = y + h;
    s.rmsTop = bottom - pos(levels.rms);
    s.capTop = bottom - 1 - pos(levels.peak);
    s.heldRow = y + h - 1 - pos(held);
    s.averageOn = averageMarkerEnabled;
    s.averageRow = averageMarkerEnabled ? y + h - 1 - pos(levels.average) : 0;
    s.area = barArea;
    s.image = barImage;
    s.heldColour = colours[4];
    s.averageColour = colours[3];
    return s;
}

bool ZvMeterRenderer::Shown::sameLook(const Shown& o) const
{
    // Compares only what affects more than a few rows. Row positions are left out because
    // changedArea handles them one by one, and a record that was never filled matches nothing.
    return valid && o.valid && background == o.background && overZone == o.overZone && averageOn == o.averageOn
           && area == o.area && image == o.image && heldColour == o.heldColour && averageColour == o.averageColour;
}

juce::Rectangle<int> ZvMeterRenderer::changedArea(const ZvMeterLevels& levels) const
{
    const juce::Rectangle<int> all = barArea.expanded(2);
    if (!vertical || reductionStyle || forceRedraw || !drawn.valid)
        return all;
    // The state the next draw takes before it paints (as draw() computes it).
    float flash = clipFlash * clipDecay;
    if (levels.peak > kClipLevel)
        flash = 1.0f;
    // Must give the same held peak as draw will, hence the same three sources.
    const float held = std::max(heldPeak, std::max(levels.peakHoldInput, levels.peak));
    const Shown next = shownFor(levels, flash, std::max(maxOverCount, levels.overCount), held);
    if (!next.sameLook(drawn))
        return all;
    // Rows of the bar's top end, of the peak cap and of each marker, where they were and where they go.
    juce::Range<int> rows;
    const auto add = [&rows](int start, int end) {
        const juce::Range<int> r(start, end);
        rows = rows.isEmpty() ? r : rows.getUnionWith(r);
    };
    const int cap = int(capLength);
    if (next.rmsTop != drawn.rmsTop)
        add(std::min(next.rmsTop, drawn.rmsTop), std::max(next.rmsTop, drawn.rmsTop));
    // Both places are added, the old one to be erased and the new one to be painted. A 4-pixel cap
    // moving from row 50 to 47 adds rows 47 to 53.
    for (const Shown* s : { &drawn, &next })
    {
        if (next.capTop != drawn.capTop)
            add(s->capTop, s->capTop + cap);
        if (next.heldRow != drawn.heldRow)
            add(s->heldRow - 1, s->heldRow + 2);
        if (next.averageOn && next.averageRow != drawn.averageRow)
            add(s->averageRow - 1, s->averageRow + 2);
    }
    // A draw also moves the flash and the holds on: one row at least, so they keep the pace of the changes.
    if (rows.isEmpty())
        rows = { barArea.getY(), barArea.getY() + 1 };
    // Two spare rows on each side, cut to the bar and its margin: rows 47 to 53 become 45 to 55.
    return all.getIntersection({ all.getX(), rows.getStart() - 2, all.getWidth(), rows.getLength() + 4 });
}

// Leaves the levels alone, so their hold inputs and over count have to be cleared as well (see
// ZvMeterLevels::reset), or the next draw picks the old values up again.
void ZvMeterRenderer::resetHolds()
{
    heldPeak = heldRms = 0.0f;
    maxOverCount = 0;
}

float ZvMeterRenderer::valueToPosition(float value) const
{
    if (vertical)
        return float(barArea.getY() + barArea.getHeight() - pos(value));
    return float(barArea.getX() + pos(value));
}

float ZvMeterRenderer::positionToValue(float c) const
{
    const double full = law.scale(law.max);
    const int length = vertical ? barArea.getHeight() : barArea.getWidth();
    if (!(full > 0.0) || length <= 0)
        return 0.0f;
    // Dividing the distance by pixels per scale unit gives the argument inverse expects. Under the
    // ratio law full is 1, so 100 of 200 pixels is 0.5, which for 0.001 to 2 gives about 0.045.
    // Coordinates beyond the bar are not clamped.
    const double distance = vertical ? double(barArea.getY() + barArea.getHeight()) - c : c - double(barArea.getX());
    return law.inverse(distance / (length / full));
}
