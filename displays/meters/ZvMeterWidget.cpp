/*
 * Joins a meter record, a set of levels and a renderer made on first use. ParameterChanged copies
 * the record into the levels and asks the renderer what to repaint; paint lays down the frame,
 * then the bar, then the marker. Geometry starts in SetWidgetBounds, whose insets enlarge the
 * component around the bar to make room for the marker; frame, renderer and hit area depend on
 * them. The reference level is kept in dB and as a power, and both dragging and the wheel change
 * it through SetParameterValue inside a touch on slot 0.
 */
#include "displays/meters/ZvMeterWidget.h"

#include "displays/meters/ZvMeterMarker.h"
#include "displays/meters/ZvMeterTables.h"

#include "core/framework/IVekPlugIn.h"
#include "widgets/base/ZvMenuPresenter.h"
#include "widgets/base/ZvWidgetSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour& frameHighlight()
{
    static const juce::Colour c = juce::Colour::fromFloatRGBA(1.0f, 1.0f, 1.0f, 0.1f);
    return c;
}
const juce::Colour& frameShadow()
{
    static const juce::Colour c = juce::Colour::fromFloatRGBA(0.0f, 0.0f, 0.0f, 0.2f);
    return c;
}
int nearest(double v) { return int(std::lround(v)); }
}

ZvMeterWidget::ZvMeterWidget(ZvMeterLevels* given, bool overZoneOff) : levels(given), overZoneDisabled(overZoneOff)
{
    SetSlotCount(2);
    // A record passed in stays the caller's and has to outlive the meter; without one, ownLevels
    // holds the record. Later code goes through levels in both cases.
    if (levels == nullptr)
    {
        ownLevels = std::make_unique<ZvMeterLevels>();
        levels = ownLevels.get();
    }
    setBufferedToImage(false);
}

ZvMeterWidget::~ZvMeterWidget()
{
    // The timer stops first and open touches are closed while the widget is still whole. Clearing
    // masterReference then turns the weak reference held by a pending range menu to null.
    stopTimer();
    endOpenTouches();
    masterReference.clear();
}

void ZvMeterWidget::endOpenTouches()
{
    for (int guard = 0; IsTouched(0) && guard < 1000; ++guard)
        EndTouch(0);
    dragging = false;
}

void ZvMeterWidget::SetClock(ZvDisplayClock c)
{
    clock = c;
    if (renderer)
        renderer->setClock(std::move(c));
}

juce::Rectangle<int> ZvMeterWidget::rendererBounds() const
{
    const juce::Rectangle<int> d = const_cast<ZvMeterWidget*>(this)->GetDrawingBounds();
    // The bar sits one pixel inside the frame on both sides, hence the 2. Subtracting no more than
    // the size itself keeps the result from going below 0.
    const int w = d.getWidth() - std::min(d.getWidth(), leftInset + 2);
    const int h = d.getHeight() - std::min(d.getHeight(), bottomInset + 2);
    return { d.getX() + leftInset + 1, d.getY() + topInset + 1, w, h };
}

ZvMeterRenderer& ZvMeterWidget::ensureRenderer()
{
    // The display range is not set here, so a new renderer keeps its own until applyRange runs.
    if (!renderer)
    {
        renderer = std::make_unique<ZvMeterRenderer>(rendererBounds(), overZoneDisabled, clock);
        renderer->setZones(std::pow(10.0f, float(zones[0] / 20.0)), std::pow(10.0f, float(zones[1] / 20.0)),
                           std::pow(10.0f, float(zones[2] / 20.0)));
        renderer->rebuildImage();
    }
    return *renderer;
}

void ZvMeterWidget::applyRange()
{
    const ZvMeterRange row = meterRangeTable(rangeIndex);
    ZvMeterRenderer& r = ensureRenderer();
    r.setRange(row.max, row.min, row.ratioLaw);
    r.rebuildImage();
    // A calibration strip beneath may show the new range.
    dropPaintCache();
    repaint();
}

void ZvMeterWidget::SetReductionStyle(bool on)
{
    ZvMeterRenderer& r = ensureRenderer();
    if (on)
    {
        for (int i = 0; i < 3; ++i)
            r.setColour(i, juce::Colour(255, 155, 0));
        r.rebuildImage();
    }
    r.setReductionStyle(on);
    reductionStyle = on;
}

bool ZvMeterWidget::SetAverageMarkerHidden(bool hidden)
{
    ensureRenderer().setAverageMarkerEnabled(!hidden);
    return !hidden;
}

void ZvMeterWidget::SetDataSource(unsigned int index, const void* record)
{
    // The pointer is kept, not the contents: the record has to stay alive, as ParameterChanged
    // reads it afresh.
    if (index == 0)
        source = static_cast<const VekMeterRecord*>(record);
}

void ZvMeterWidget::ParameterChanged()
{
    if (source != nullptr && levels != nullptr)
    {
        levels->peak = source->words[0];
        levels->rms = source->words[2];
        levels->average = source->words[4];
        levels->peakHoldInput = source->words[1];
        levels->rmsHoldInput = source->words[3];
        if (!reductionStyle && (source->words[1] >= 1.0f || source->words[0] >= 1.0f))
            ++levels->overCount;
    }
    // Only the bar moves (its hold markers reach a pixel past its ends): frame and reference marker stay; of
    // the bar, only the rows its ends and markers leave or reach.
    if (renderer && levels != nullptr && renderer->hasChanged(*levels))
        repaint(renderer->changedArea(*levels));
}

void ZvMeterWidget::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (slot == 0)
    {
        referenceDb = value;
        referenceLevel = std::pow(10.0, value / 10.0);
        placeMarker();
        repaint();
    }
    else if (slot == 1)
    {
        // Truncated, then clamped, so 7 selects row 4; the base class still receives value
        // unchanged.
        rangeIndex = std::clamp(int(value), 0, kMeterRangeCount - 1);
        applyRange();
    }
    ZvWidget::SetParameterValue(slot, value, notify);
}

void ZvMeterWidget::placeMarker()
{
    if (!hasMarker)
        return;
    // Centres the marker on the level: position 143 with a half width of 43 gives x = 100. A
    // non-finite position becomes 0 because converting it to int is undefined.
    const float x = ensureRenderer().valueToPosition(float(referenceLevel)) - markerHalfWidth;
    markerBounds.setX(std::isfinite(x) ? int(x) : 0);
}

void ZvMeterWidget::SetWidgetBounds(int x, int y, int w, int h)
{
    if (juce::Rectangle<int>(x, y, w, h) == storedBounds)
        return;
    storedBounds = { x, y, w, h };
    topInset = bottomInset = leftInset = 0;
    markerBounds = {};
    hasMarker = false;
    int markerHeight = 0;
    // The marker is scaled from h: for h = 93, s is 1, the marker measures 86 by 160, and topInset
    // is 24, leftInset 43 and bottomInset 67. bottomInset is the whole extra height, including the
    // part above the bar. Slot 0 has to be bound before this call, since equal bounds return early
    // above.
    if (GetParameterID(0) != kUnbound && h > 0)
    {
        hasMarker = true;
        const double s = h / 93.0;
        const int markerWidth = int(86 * s);
        markerHeight = int(nearest(160 * s));
        markerHalfWidth = float(nearest(86 * s * 0.5));
        markerImage = zvMeterMarkerImage(markerWidth, markerHeight);
        topInset = int(nearest(24 * s));
        bottomInset = int(nearest(160 * s) - h);
        leftInset = int(markerHalfWidth);
        markerBounds = { 0, 0, markerWidth, markerHeight };
    }
    ensureRenderer().setBounds({ leftInset + 1, topInset + 1, w - 2, h - 2 });
    placeMarker();
    ZvWidget::SetWidgetBounds(x - leftInset, y - topInset, w + leftInset, hasMarker ? markerHeight : h);
}

void ZvMeterWidget::moved() { dropPaintCache(); }

void ZvMeterWidget::resized()
{
    dropPaintCache();
    if (!renderer)
        return;
    // storedBounds starts at -1, so until SetWidgetBounds has run the component's own size is
    // used.
    const int w = storedBounds.getWidth() >= 0 ? storedBounds.getWidth() : getWidth();
    const int h = storedBounds.getHeight() >= 0 ? storedBounds.getHeight() : getHeight();
    renderer->setBounds({ leftInset + 1, topInset + 1, w - 2, h - 2 });
    renderer->markForRedraw();
}

void ZvMeterWidget::drawFrame(juce::Graphics& g) const
{
    const float left = float(leftInset) + 0.5f, top = float(topInset) + 0.5f;
    const float right = float(getWidth()) - 0.5f;
    // bottomInset includes topInset, which is therefore added back: a height of 160 with insets 67
    // and 24 puts the bottom line on row 116, the last of 93 rows counted from 24.
    const float bottom = float(getHeight() - bottomInset - 1 + topInset) + 0.5f;
    g.setColour(frameHighlight());
    g.drawVerticalLine(int(right), top, bottom);
    g.drawHorizontalLine(int(bottom), left, right);
    g.setColour(frameShadow());
    g.drawHorizontalLine(int(top), left, right);
    g.drawVerticalLine(int(left), top, bottom);
}

bool ZvMeterWidget::usesPaintCache(juce::Graphics& g)
{
    // On whole device pixels only: elsewhere an opaque meter would not give the pixels of one painted over
    // its surroundings. Built on screen only, where each tick repaints the bar alone.
    if (IsRenderingCache())
        return true;
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (s >= 1.0f && s == std::floor(s) && (IsPaintCacheValid() || getPeer() != nullptr))
        return true;
    dropPaintCache();
    return false;
}

void ZvMeterWidget::dropPaintCache()
{
    // Until the cache is built again, what lies beneath paints first.
    ClearPaintCache();
    setOpaque(false);
}

void ZvMeterWidget::paint(juce::Graphics& g)
{
    // The frame and what lies beneath it come from the paint cache, so a tick paints nothing under the meter.
    const bool cached = usesPaintCache(g);
    if (!cached || !DrawPaintCache(g))
    {
        if (drawFrameOn)
            drawFrame(g);
        // With caching on, a false result draws the frame alone; stopping here keeps the moving
        // bar and marker out of the cached picture.
        if (cached)
            return;
    }
    ZvMeterRenderer& r = ensureRenderer();
    r.draw(g, *levels);
    if (hasMarker)
    {
        // Recomputed because applyRange changes the renderer's scale without moving the marker.
        placeMarker();
        g.drawImageAt(markerImage, markerBounds.getX(), markerBounds.getY());
    }
}

void ZvMeterWidget::mouseDown(const juce::MouseEvent& e)
{
    dragging = false;
    if (GetParameterID(1) != kUnbound && e.mods.isPopupMenu())
    {
        showRangeMenu();
        return;
    }
    if (hasMarker && markerBounds.contains(e.getPosition()))
    {
        BeginTouch(0);
        dragging = true;
        return;
    }
    levels->reset();
    ensureRenderer().resetHolds();
    repaint();
}

void ZvMeterWidget::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    ZvMeterRenderer& r = ensureRenderer();
    const float v = r.positionToValue(float(r.isVertical() ? e.position.y : e.position.x));
    // Values are powers, so 0.1 becomes -10 dB; 0 or below, where the logarithm has no finite
    // result, becomes the lowest level, -60.
    double db = v > 0.0f ? 10.0 * std::log10(double(v)) : -60.0;
    db = std::clamp(std::isfinite(db) ? db : -60.0, -60.0, 0.0);
    SetParameterValue(0, db, true);
}

void ZvMeterWidget::mouseUp(const juce::MouseEvent&)
{
    if (!dragging)
        return;
    dragging = false;
    EndTouch(0);
}

void ZvMeterWidget::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!ShouldUseWheel(e, wheel) || !hasMarker)
        return;
    const double sign = wheel.isReversed ? -1.0 : 1.0;
    const double delta = sign * double(wheel.deltaY - wheel.deltaX) * ZvWidgetSettings::wheelDeltaScale();
    // Wheel events in quick succession share one touch: the first opens it, and startTimer below
    // restarts the 300 ms wait after which timerCallback ends it.
    if (!IsTouched(0))
        BeginTouch(0);
    // A delta of 0.4 moves the level by 0.2 dB, or by 0.04 dB with the command key down.
    const double step = e.mods.isCommandDown() ? delta : delta * 5.0;
    const double db = std::clamp(step * 0.1 + referenceDb, -60.0, 0.0);
    SetParameterValue(0, db, true);
    startTimer(kWheelGestureMs);
}

void ZvMeterWidget::timerCallback()
{
    // A drag in progress still needs its touch, which mouseUp ends.
    if (!dragging)
        endOpenTouches();
    stopTimer();
}

void ZvMeterWidget::showRangeMenu()
{
    juce::PopupMenu menu;
    // Ids start at 1 because JUCE reports 0 for a dismissed menu; the callback takes the 1 off
    // again.
    for (int i = 0; i < kMeterRangeCount; ++i)
        menu.addItem(i + 1, meterRangeMenuText(i), true, i == rangeIndex);
    // The menu may answer after the meter has been deleted; the weak reference is null then.
    juce::WeakReference<ZvMeterWidget> self(this);
    ZvMenuPresenter::get().show(menu, this, rangeIndex + 1, [self](int result) {
        if (self == nullptr || result < 1 || result > kMeterRangeCount)
            return;
        self->SetParameterValue(1, result - 1, true);
        self->repaint();
    });
}
