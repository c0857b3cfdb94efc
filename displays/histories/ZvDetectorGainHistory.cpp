/*
 * Each ParameterChanged call samples the meter record into the model, and paint turns the model's
 * points into two filled curves drawn over the threshold lines. While the mouse is inside, paint
 * also records where the value boxes and line bands lie, and the mouse handlers test against those
 * rectangles, so hovering follows what was last drawn. Drags and range choices go back through
 * SetParameterValue, which clamps, stores, repaints and passes the value on to the base class.
 */
#include "displays/histories/ZvDetectorGainHistory.h"

#include "core/framework/IVekPlugIn.h"
#include "widgets/base/ZvMenuPresenter.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour kGrey(128, 128, 128);
const juce::Colour kPurple = juce::Colour(128, 0, 255).withAlpha(juce::uint8(192));
}

ZvDetectorGainHistory::ZvDetectorGainHistory(double historySeconds) : model(historySeconds)
{
    // The slots and their range lists must exist before the loop below fills in the limits.
    SetSlotCount(5);
    resizeRangeLists();
    // Ranges wide enough for every value the display shows until the editor sets its own.
    const double mins[] = { -144.0, -144.0, -144.0, 0.0, 1.0 }, maxs[] = { 0.0, 0.0, 24.0, 1.0, 5.0 };
    for (unsigned int s = 0; s < 5; ++s)
    {
        SetMinValue(mins[s], s);
        SetMaxValue(maxs[s], s);
    }
    setRepaintsOnMouseActivity(true);
    setBufferedToImage(false);
}

ZvDetectorGainHistory::~ZvDetectorGainHistory()
{
    // An open drag still owes its EndTouch. Clearing the master reference then makes a menu
    // callback that arrives later see null and return.
    endDragGesture();
    masterReference.clear();
}

void ZvDetectorGainHistory::endDragGesture()
{
    // The flag makes this harmless to repeat: mouseUp after a menu click, or a second call, sends
    // no unmatched EndTouch.
    if (dragging)
        EndTouch(dragSlot);
    dragging = false;
}

void ZvDetectorGainHistory::SetShowBackground(bool show)
{
    if (show != showBackground)
    {
        showBackground = show;
        repaint();
    }
}

void ZvDetectorGainHistory::SetDataSource(unsigned int index, const void* record)
{
    if (index == 0)
        source = static_cast<const VekMeterRecord*>(record);
}

void ZvDetectorGainHistory::ParameterChanged()
{
    // A null source makes tick return false, so no state change is announced.
    if (model.tick(source, clock ? clock() : 0.0))
        ParameterStateChanged();
}

void ZvDetectorGainHistory::SetParameterValue(unsigned int slot, double value, bool notify)
{
    const double v = slot < 5 ? ClampToRange(slot, value) : value;
    switch (slot)
    {
    case 0: threshold = v; break;
    case 1: relativeThreshold = v; break;
    case 2: levelLine = v; break;
    case 3: storedFlag = v != 0.0; break;
    case 4: model.setRangeIndex(std::int32_t(v)); break;
    default: break;
    }
    repaint();
    ZvWidget::SetParameterValue(slot, v, notify);
}

void ZvDetectorGainHistory::paint(juce::Graphics& g)
{
    const juce::Rectangle<int> b = GetDrawingBounds();
    if (showBackground)
        g.fillAll(juce::Colours::black);
    // Until the first sample arrives the lines and value boxes stay undrawn too.
    if (model.points.empty())
        return;
    const int x = b.getX(), y = b.getY();
    const int W = ZvDetectorGainHistoryModel::plotWidth(b), H = ZvDetectorGainHistoryModel::plotHeight(b);
    const float T = float(y + 2);
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(x + 2, y + 2, std::max(0, b.getWidth() - 4), std::max(0, b.getHeight() - 4));

    const float thresholdY = float(model.rowOf(threshold, b));
    // The relative threshold is stored as an offset, so -20 with -10 puts this line at -30 dB, and
    // moving the threshold carries it along.
    const float relativeY = float(model.rowOf(threshold + relativeThreshold, b));
    g.setColour(overThreshold ? kGrey.brighter(0.4f) : kGrey);
    g.drawLine(float(x + 1), T, float(x + W), T);
    g.setColour(kGrey);
    const float levelY = float(model.rowOf(levelLine, b));
    g.drawLine(float(x + 1), levelY, float(x + W), levelY);
    g.drawLine(float(x + 1), thresholdY, float(x + W), thresholdY, 2.0f);
    const juce::Colour purple = overRelative ? kPurple.brighter(0.4f) : kPurple;
    g.setColour(purple);
    g.drawLine(float(x + 1), relativeY, float(x + W), relativeY, 2.0f);

    juce::Path detector, gain;
    const float base = float(H + 1);
    for (juce::Path* p : { &detector, &gain })
    {
        p->startNewSubPath(float(x), base);
        const double firstX = model.pointX(model.points.front().time, b);
        // While the history is still filling, the outline runs along the base to the first point;
        // otherwise the fill would slope up from the left edge.
        if (firstX > x + 4)
            p->lineTo(float(firstX), base);
    }
    for (const ZvDetectorPoint& p : model.points)
    {
        const float px = float(model.pointX(p.time, b));
        detector.lineTo(px, float(model.rowOf(p.detectorDb, b)));
        gain.lineTo(px, float(model.rowOf(p.gainDb, b)));
    }
    // Both outlines end past the plot's right edge and near its base, so filling closes them along
    // the bottom.
    detector.lineTo(float(x + W + 12), float(H));
    gain.lineTo(float(x + W + 12), float(H));
    const auto fillAndStroke = [&g](const juce::Path& p, juce::Colour c) {
        g.setColour(c.withAlpha(0.3f));
        g.fillPath(p);
        g.setColour(c.withAlpha(0.9f));
        g.strokePath(p, juce::PathStrokeType(1.5f));
    };
    fillAndStroke(gain, juce::Colour(0, 255, 0));
    fillAndStroke(detector, juce::Colour(255, 255, 255));

    if (mouseInside)
    {
        // Dropping the clip lets the boxes reach outside the plot; saving again gives the scoped
        // state's destructor a matching state to restore.
        g.restoreState();
        g.saveState();
        // The boxes are 90 wide and start at 9 and 107, so they never overlap, even when both
        // lines share a row.
        drawValueBox(g, x + 9, thresholdY, threshold, kGrey, overThreshold, thresholdBox);
        drawValueBox(g, x + 107, relativeY, threshold + relativeThreshold, purple.withAlpha(1.0f), overRelative,
                     relativeBox);
        // These 8-pixel bands span the whole width, so a line can be grabbed anywhere along it.
        thresholdBand = { 0, int(thresholdY) - 4, getWidth(), 8 };
        relativeBand = { 0, int(relativeY) - 4, getWidth(), 8 };
    }
}

void ZvDetectorGainHistory::drawValueBox(juce::Graphics& g, int left, double lineY, double value,
                                         juce::Colour colour, bool highlighted, juce::Rectangle<int>& hit)
{
    // Keeps the 30-pixel box and its outline inside the component: at height 200 a line at 5 gives
    // a centre of 18. The inner max keeps the clamp bounds ordered when the height is below 36.
    const double boxY = std::clamp(lineY, 18.0, std::max(18.0, double(getHeight() - 18)));
    const juce::Rectangle<float> r(float(left), float(boxY - 15), 90.0f, 30.0f);
    hit = r.toNearestInt();
    const juce::Colour fill = highlighted ? colour.brighter(0.4f) : colour.darker(0.4f);
    g.setColour(fill);
    g.fillRoundedRectangle(r, 15.0f);
    g.setColour(highlighted ? colour.brighter(1.0f) : colour.brighter(0.4f));
    g.drawRoundedRectangle(r, 15.0f, 2.0f);
    g.setColour(fill.contrasting(1.0f));
    g.setFont(juce::Font(19.5f));
    g.drawText(juce::String(value, 2), r, juce::Justification::centred, false);
    // A line at or below the bottom edge leaves its box behind, and the arrow shows that the line
    // lies further down.
    if (lineY > getHeight() - 2)
        g.drawArrow({ float(left + 15), float(boxY - 9.75), float(left + 15), float(boxY + 9.75) }, 2.0f, 6.0f, 6.0f);
}

void ZvDetectorGainHistory::updateHover(juce::Point<int> p)
{
    // Boxes win over bands, and the threshold band wins over the relative one, so at most one line
    // is highlighted when bands overlap.
    overThreshold = thresholdBox.contains(p);
    overRelative = relativeBox.contains(p);
    if (!overThreshold && !overRelative)
    {
        overThreshold = thresholdBand.contains(p);
        if (!overThreshold)
            overRelative = relativeBand.contains(p);
    }
}

void ZvDetectorGainHistory::mouseEnter(const juce::MouseEvent&) { mouseInside = true; }
void ZvDetectorGainHistory::mouseExit(const juce::MouseEvent&) { mouseInside = false; }

void ZvDetectorGainHistory::mouseMove(const juce::MouseEvent& e)
{
    if (dragging)
        return;
    const bool wasT = overThreshold, wasR = overRelative;
    updateHover(e.getPosition());
    if (wasT != overThreshold || wasR != overRelative)
        repaint();
}

void ZvDetectorGainHistory::mouseDown(const juce::MouseEvent& e)
{
    updateHover(e.getPosition());
    if (overThreshold || overRelative)
    {
        endDragGesture();
        dragSlot = overThreshold ? 0 : 1;
        // The relative line drags its stored offset, not the level shown in its box.
        dragStart = overThreshold ? threshold : relativeThreshold;
        dragging = true;
        BeginTouch(dragSlot);
        return;
    }
    // This touch stays open while the menu is up; the callback ends it, also when nothing was
    // chosen.
    BeginTouch(0);
    juce::PopupMenu menu;
    menu.addItem(1000, "Gain Range:", false, false);
    const char* ranges[] = { "6 dB", "12 dB", "24 dB", "48 dB", "96 dB" };
    for (int i = 0; i < 5; ++i)
        menu.addItem(i + 1, ranges[i], true, model.getRangeIndex() == i + 1);
    menu.addSeparator();
    menu.addItem(1001, "History Length:", false, false);
    const char* lengths[] = { "2.5 seconds", "5 seconds", "10 seconds", "20 seconds", "40 seconds" };
    // Powers of two times 2.5 are exact in a double, so equality is reliable here; id 13 stands
    // for 10 seconds. A constructor length outside this list ticks no item.
    for (int i = 0; i < 5; ++i)
        menu.addItem(11 + i, lengths[i], true, model.historyLength == 2.5 * std::pow(2.0, i));
    menu.addSeparator();
    menu.addItem(7, "Save Settings as default", false, false);
    juce::WeakReference<ZvDetectorGainHistory> self(this);
    ZvMenuPresenter::get().show(menu, this, model.getRangeIndex(), [self](int result) {
        if (self == nullptr)
            return;
        self->applyMenuResult(result);
        self->EndTouch(0);
    });
}

void ZvDetectorGainHistory::applyMenuResult(int result)
{
    if (result >= 1 && result <= 5)
        SetParameterValue(4, result, true);
    else if (result >= 11 && result <= 15)
    {
        // The length belongs to no slot, so it changes only the model. Shortening it rescales the
        // curves at once, and the next tick drops the points that are too old.
        model.historyLength = 2.5 * std::pow(2.0, result - 11);
        repaint();
    }
}

void ZvDetectorGainHistory::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // Works from the value at the press and the total distance, so clamping at a limit does not
    // accumulate: dragging back returns to the starting value.
    const double v = model.dragged(dragStart, e.getDistanceFromDragStartY(), GetDrawingBounds());
    SetParameterValue(unsigned(dragSlot), v, true);
}

void ZvDetectorGainHistory::mouseUp(const juce::MouseEvent&) { endDragGesture(); }
