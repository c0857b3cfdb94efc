#include "displays/histories/ZvPitchHistory.h"

#include "displays/ZvDisplayImages.h"

#include "widgets/base/ZvSoftwarePaint.h"

#include "core/framework/IVekPlugIn.h"

#include <algorithm>
#include <cmath>
#include <optional>

ZvPitchHistory::ZvPitchHistory(double historySeconds) : model(historySeconds)
{
    background = zvDisplayResourceImage("UI_DIsplayWindow.png");
    setBufferedToImage(false);
}

ZvPitchHistory::~ZvPitchHistory() = default;

void ZvPitchHistory::SetDataSource(unsigned int index, const void* record)
{
    if (index == 0)
        source = static_cast<const VekMeterRecord*>(record);
}

void ZvPitchHistory::ParameterChanged()
{
    if (!model.tick(source, clock ? clock() : 0.0))
        return;
    // Only the rows each trace left and the rows it reaches now change; the rest shows the background alone.
    for (int trace = 1; trace <= 2; ++trace)
    {
        const juce::Range<int> rows = traceRows(trace);
        juce::Range<int>& shown = shownRows[trace - 1];
        juce::Range<int>& changed = repaintedRows[trace - 1];
        changed = shown.isEmpty() ? rows : rows.isEmpty() ? shown : shown.getUnionWith(rows);
        shown = rows;
        if (!changed.isEmpty())
            repaint(0, changed.getStart(), getWidth(), changed.getLength());
    }
}

juce::Range<int> ZvPitchHistory::segmentRows(const juce::Line<float>& line)
{
    // The stroke's corners lie within half its width of the ends; the rest is room for rounding.
    constexpr float reach = 0.5f * kStrokeWidth + 0.5f;
    return { int(std::floor(std::min(line.getStartY(), line.getEndY()) - reach)),
             int(std::ceil(std::max(line.getStartY(), line.getEndY()) + reach)) };
}

template <typename Use>
void ZvPitchHistory::forEachSegment(int trace, Use&& use)
{
    const auto& points = model.getPoints();
    if (points.empty())
        return;
    const juce::Rectangle<int> b = GetDrawingBounds();
    const juce::Colour colour = trace == 1 ? juce::Colour(0, 255, 0) : juce::Colour(255, 255, 0);
    const auto at = [&](const ZvPitchPoint& p) {
        return juce::Point<float>(float(model.pointX(p.time, b)),
                                  float(model.pointY(trace == 1 ? p.frequency1 : p.frequency2, b)));
    };
    juce::Point<float> previous = at(points.front());
    for (const ZvPitchPoint& p : points)
    {
        const juce::Line<float> line(previous, at(p));
        previous = line.getEnd();
        const juce::Colour shade = colour.withAlpha(model.levelAlpha(trace == 1 ? p.level1 : p.level2));
        // A see-through segment changes no pixel.
        if (!shade.isTransparent())
            use(line, shade);
    }
}

juce::Range<int> ZvPitchHistory::traceRows(int trace)
{
    juce::Range<int> rows;
    forEachSegment(trace, [&rows](const juce::Line<float>& line, juce::Colour) {
        const auto r = segmentRows(line);
        rows = rows.isEmpty() ? r : rows.getUnionWith(r);
    });
    return rows;
}

void ZvPitchHistory::resized()
{
    ClearPaintCache();
    ParameterStateChanged();
}

void ZvPitchHistory::paint(juce::Graphics& g)
{
    if (!DrawPaintCache(g))
    {
        zvDrawDisplayWindow(g, background, getLocalBounds());
        return;
    }
    drawTrace(g, 1);
    drawTrace(g, 2);
}

void ZvPitchHistory::drawTrace(juce::Graphics& g, int trace)
{
    const juce::Rectangle<int> visible = g.getClipBounds();
    // The toolkit sizes a path's coverage by the clip's rows: under a clip of many rows (a whole paint) each
    // segment is filled under a clip of its own rows; under the few rows of a tick the clip of its own would cost
    // more than it saves. The software renderer fills a segment over its own rows without a clip. The rows
    // keep the clip's full width, where the toolkit stops a path's right edges, so all give the same pixels.
    const bool ownRows = visible.getHeight() > kOwnClipAboveRows;
    ZvRowFills fills(g);
    forEachSegment(trace, [&](const juce::Line<float>& line, juce::Colour shade) {
        const juce::Range<int> rows = segmentRows(line);
        const auto area = juce::Rectangle<int>(visible.getX(), rows.getStart(), visible.getWidth(), rows.getLength());
        if (!area.intersects(visible))
            return;
        g.setColour(shade);
        // What drawLine fills, in a path whose storage is kept.
        stroke.clear();
        stroke.addLineSegment(line, kStrokeWidth);
        if (fills.fill(stroke, area))
            return;
        std::optional<juce::Graphics::ScopedSaveState> state;
        if (ownRows)
        {
            state.emplace(g);
            g.reduceClipRegion(area);
        }
        g.fillPath(stroke);
    });
}
