/*
 * Shows the bands of a crossover as magnitude curves with their weighted sum and an optional
 * analyser, and lets the user drag the crossover frequencies. Parameter slots 0 to bandCount - 2
 * hold frequencies in Hz, slot bandCount - 1 the trace flags and slot bandCount the range row.
 * Dragging and the menu both go through SetParameterValue, which updates filters or axes and marks
 * the curves dirty for the next paint. The frequency axis runs in fractions of kDisplayRate, so Hz
 * values are divided by it before mapping to pixels.
 */
#include "displays/xover/ZvXoverTransferFunctionWidget.h"

#include "displays/plot/ZvAxisLabels.h"
#include "displays/plot/ZvGraphicsDrawingTarget.h"

#include "core/framework/IVekPlugIn.h"
#include "widgets/base/ZvMenuPresenter.h"
#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/resources/ZvResources.h"
#include "widgets/style/ZvStyleDrawing.h"

#include <algorithm>
#include <cmath>

namespace
{
// p is the half height of the axis in decades of gain, so 0.65 spans 13 dB each way. major and
// minor are factors between grid lines, and first is the gain where the grid starts: 0.0631 is -24
// dB, from which two steps of 3.981 (12 dB) land on gain 1.
struct RangeRow
{
    const char* text;
    double p, major, minor, first;
};
const RangeRow kRanges[ZvXoverTransferFunctionWidget::kRangeRows] = {
    { "\xc2\xb1" "3 dB", 0.175, 1.1220184543019633, 1.0592537251772889, 0.063095734448019331 },
    { "\xc2\xb1" "6 dB", 0.325, 1.4125375446227544, 1.1220184543019633, 0.063095734448019331 },
    { "\xc2\xb1" "12 dB", 0.65, 1.9952623149688795, 1.1220184543019633, 0.063095734448019331 },
    { "\xc2\xb1" "24 dB", 1.25, 3.9810717055349722, 1.4142135623730951, 0.063095734448019331 },
    { "\xc2\xb1" "36 dB", 1.85, 3.9810717055349722, 1.4142135623730951, 0.015848931924611134 },
};
constexpr double kCrossoverMin = 20.0;
constexpr double kDragMaxFraction = 0.45;

// Takes a row counted from 1, like rangeIndex. The labels contain bytes outside ASCII, hence the
// explicit UTF-8 conversion.
juce::String rangeText(int row) { return juce::String::fromUTF8(kRanges[row - 1].text); }
}

ZvXoverTransferFunctionWidget::ZvXoverTransferFunctionWidget(std::uint32_t configuration, const std::int32_t* rows)
    : traces(float(kDisplayRate))
{
    // The low byte of the configuration is the band count, with 0 raised to 1. Three bands give
    // four slots: two crossovers, the flags and the range.
    bandCount = std::max(1, int(configuration & 0xFFu));
    slotTotal = bandCount + 1;
    SetSlotCount(slotTotal);
    const auto n = static_cast<std::size_t>(bandCount);
    colours.resize(n, ZvRgba{ 1.0, 1.0, 1.0, 1.0 });
    // rows must hold four values per band, scaled here from 0..255 to 0..1; without it the bands
    // stay white.
    if (rows != nullptr)
        for (std::size_t b = 0; b < n; ++b)
            colours[b] = { rows[4 * b] / 255.0, rows[4 * b + 1] / 255.0, rows[4 * b + 2] / 255.0,
                           rows[4 * b + 3] / 255.0 };

    bands.resize(n);
    sections.resize(n);
    magnitudes.resize(n);
    records.assign(n, nullptr);
    // The first test wins for a single band, which therefore becomes a low-pass.
    for (std::size_t b = 0; b < n; ++b)
        bands[b].kind = b == 0 ? 0 : (b + 1 == n ? 2 : 1);
    if (bandCount == 3)
    {
        bands[0].lower = 0.0, bands[0].upper = 500.0;
        bands[1].lower = 500.0, bands[1].upper = 4000.0;
        bands[2].lower = 4000.0, bands[2].upper = 22050.0;
    }
    else if (bandCount == 1)
        bands[0].upper = kDisplayRate / 2.0;
    for (int b = 0; b < bandCount; ++b)
        designBand(b);

    const auto slots = static_cast<std::size_t>(slotTotal);
    current.assign(slots, 0.0);
    minimum.assign(slots, 0.0);
    maximum.assign(slots, 0.0);
    defaults.assign(slots, 0.0);
    handleX.assign(slots, 0.0);
    // Crossover i is the upper edge of band i, so the slots start from the same numbers the
    // filters were designed with.
    for (std::size_t i = 0; i + 1 < n; ++i)
    {
        minimum[i] = kCrossoverMin;
        maximum[i] = kDragMaxFraction * kDisplayRate;
        current[i] = defaults[i] = bands[i].upper;
    }
    // 15 is all four trace bits set. The range slot counts from 0 while rangeIndex counts from 1,
    // hence the subtraction below.
    maximum[n - 1] = 15.0;
    current[n - 1] = defaults[n - 1] = double(getTraceFlags());
    maximum[n] = kRangeRows - 1;
    current[n] = defaults[n] = rangeIndex - 1;
    applyRange(rangeIndex);

    logoNoGlow = loadResourceImage("LumiscopeLogoNoGlow.png");
    logoGlow = loadResourceImage("LumiscopeLogoGlow.png");
    setBufferedToImage(false);
}

ZvXoverTransferFunctionWidget::~ZvXoverTransferFunctionWidget()
{
    // Destroying the widget in the middle of a drag would otherwise leave a BeginTouch without its
    // EndTouch.
    if (dragging && selected >= 0)
        EndTouch(static_cast<unsigned int>(selected));
}

int ZvXoverTransferFunctionWidget::getTraceFlags() const
{
    // Packs the switches into the bits that SetParameterValue unpacks: the instantaneous trace
    // with the left channel gives 5.
    return (showInstantaneous ? 1 : 0) | (showAverage ? 2 : 0) | (showLeft ? 4 : 0) | (showRight ? 8 : 0);
}

void ZvXoverTransferFunctionWidget::designBand(int b)
{
    designCrossoverBand(bands[static_cast<std::size_t>(b)], sections[static_cast<std::size_t>(b)]);
}

void ZvXoverTransferFunctionWidget::applyRange(int row)
{
    if (row < 1 || row > kRangeRows)
        return; // an index outside the table keeps the current range
    rangeIndex = row;
    const RangeRow& r = kRanges[row - 1];
    // The limits are reciprocals, so gain 1 sits in the middle of the logarithmic axis: p = 0.65
    // gives about 0.224 to 4.47. This call also resets the grid start to the lower limit, so
    // setYGridStart has to follow it.
    plotter.setDataRangeY(std::pow(10.0, -r.p), std::pow(10.0, r.p));
    plotter.setYGridStep(r.major);
    plotter.setYMinorStep(r.minor);
    plotter.setYGridStart(r.first);
}

// Needs plotBounds and the range from applyRange to be set already. It must run again after either
// changes, because sumPlotter and the column arrays are derived here.
void ZvXoverTransferFunctionWidget::configurePlot()
{
    plotter.setInsetEnabled(0);
    plotter.setBackgroundEnabled(0);
    plotter.setPixelRangeX(plotBounds.getX(), plotBounds.getRight());
    plotter.setPixelRangeY(plotBounds.getY(), plotBounds.getBottom());
    // The axis covers 10 Hz to 22050 Hz, written as fractions of kDisplayRate; the label scale
    // below turns them back into Hz.
    plotter.setDataRangeX(10.0 / kDisplayRate, 22050.0 / kDisplayRate);
    plotter.setXScaleMode(2);
    plotter.setXGridStep(10.0);
    plotter.setXMinorStep(1.0);
    plotter.setYLogScale(1);
    plotter.setXGridLines(1);
    plotter.setYGridLines(1);
    plotter.setReferenceLine(1.0);
    plotter.setGridLineWidth(0.5);
    plotter.setCurveLineWidth(2.5);
    plotter.setXLabelScale(kDisplayRate);
    plotter.setYLabelScale(1.0);
    plotter.setXLabelFormatter(&formatFrequencyLabel);
    plotter.setYLabelFormatter(&formatGainLabel);
    plotter.setGridColour({ 0.15, 0.15, 0.2, 1.0 });
    plotter.setBackgroundColour({ 0, 0, 0, 1 });
    plotter.setFrameColour({ 1, 1, 1, 1 });
    plotter.updatePlotRect();
    // The sum curve gets its own copy of the finished axes, so its colour can change without
    // touching the plotter for the bands. A later axis change reaches it only through another call
    // of this method.
    sumPlotter = plotter;
    sumPlotter.setTarget(nullptr);
    // One value per pixel column. The size of sum is the count that renderCurveLayer and paint
    // work with, so all these arrays must keep the same length.
    const int count = std::max(0, int(plotter.plotColumnCount()));
    for (auto& m : magnitudes)
        m.assign(static_cast<std::size_t>(count), 1.0);
    sum.assign(static_cast<std::size_t>(count), 0.0);
    // The magnitudes have just been reset to a flat 1, so they must be sampled again before they
    // are drawn.
    curvesDirty = true;
}

// Maps through the plotter's current pixel range and so belongs after configurePlot.
void ZvXoverTransferFunctionWidget::updateHandles()
{
    for (int i = 0; i + 1 < bandCount; ++i)
        handleX[static_cast<std::size_t>(i)] = plotter.xToPixel(current[static_cast<std::size_t>(i)] / kDisplayRate);
}

void ZvXoverTransferFunctionWidget::resized()
{
    const juce::Rectangle<int> d = GetDrawingBounds();
    const juce::Font font = GetFont() != nullptr
                                ? *GetFont()
                                : juce::Font(1.1f * float(getWidgetFontSize()), getDefaultFontStyleFlags());
    // The left margin is measured from a sample gain label, and the top and bottom margins from
    // the font height, so the plot shrinks as the font grows.
    const int m = int(font.getStringWidthFloat("+24+"));
    const int t = int(1.2f * font.getHeight());
    const int left = d.getX() + m, top = d.getY() + t;
    // A component smaller than its margins gives an empty plot instead of a negative size.
    plotBounds = { left, top, std::max(0, (d.getX() + d.getWidth() - 2) - left),
                   std::max(0, (d.getY() + d.getHeight() - 2 - t) - top) };
    bezelBounds = plotBounds.expanded(2);
    // The logo scales with the plot width: 420 pixels draw it at 0.85 of its image size, 840 at
    // 1.7. It is anchored to the top right corner.
    const float r = float(plotBounds.getWidth()) * 0.85f / 420.0f;
    const float lw = float(logoNoGlow.getWidth()) * r, lh = float(logoNoGlow.getHeight()) * r;
    logoBounds = { float(d.getX() + d.getWidth() - 2) - lw - 2.0f, float(plotBounds.getY() + 2), lw, lh };
    configurePlot();
    updateHandles();
    // drawAnalyser addresses columns from the component's left edge in scaled pixels, so this asks
    // for columns up to the plot's right edge at a scale of 2.
    traces.resize(2 * (plotBounds.getX() + plotBounds.getWidth()));
    ClearPaintCache();
}

void ZvXoverTransferFunctionWidget::SetSampleRate(double rate)
{
    // Zero, negative and non-finite rates keep the previous ratio.
    if (rate > 0.0 && std::isfinite(rate))
        rateRatio = float(rate / kDisplayRate);
}

void ZvXoverTransferFunctionWidget::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (!inRange(slot))
    {
        ZvWidget::SetParameterValue(slot, value, notify);
        return;
    }
    // NaN would pass through the clamp below and end up in the filter design, so it is dropped
    // before any state changes.
    if (std::isnan(value))
        return;
    const auto s = static_cast<std::size_t>(slot);
    // Clamps to the slot's own limits: with a minimum of 20, a value of 5 becomes 20. The stored
    // state and the base class both receive the clamped value.
    const double v = value > maximum[s] ? maximum[s] : std::max(value, minimum[s]);
    const int n = bandCount;
    if (int(slot) < n - 1)
    {
        // An unchanged frequency skips the redesign and leaves the selection alone.
        if (v != current[s])
        {
            curvesDirty = true;
            // The selection also steers the painting: while a crossover is selected the curves are
            // drawn at full strength and the analyser is dimmed. A change from outside the mouse
            // handlers selects it too.
            selected = int(slot);
            // Neighbouring bands share the edge, so both filters are redesigned; updating one
            // alone would leave a gap or an overlap between them.
            bands[s].upper = v;
            bands[s + 1].lower = v;
            designBand(int(slot));
            designBand(int(slot) + 1);
            current[s] = v;
            handleX[s] = plotter.xToPixel(v / kDisplayRate);
        }
    }
    else if (int(slot) == n)
    {
        current[s] = v;
        // Slot values from 0 select rows from 1, and fractions are cut off: 2.7 gives row 3.
        applyRange(int(v + 1.0));
        // The order matters: the new range must be in the plotter before it is copied to
        // sumPlotter. The cache is cleared because the grid and its labels belong to the cached
        // background.
        configurePlot();
        updateHandles();
        curvesDirty = true;
        ClearPaintCache();
    }
    else
    {
        current[s] = v;
        const int flags = int(v);
        showInstantaneous = (flags & 1) != 0;
        showAverage = (flags & 2) != 0;
        showLeft = (flags & 4) != 0;
        showRight = (flags & 8) != 0;
    }
    // User edits repaint too, so a dragged handle follows the mouse.
    ParameterStateChanged();
    // Called last, so that anything reading the widget in response finds the new value in place.
    ZvWidget::SetParameterValue(slot, v, notify);
}

double ZvXoverTransferFunctionWidget::GetParameterValue(unsigned int slot)
{
    return inRange(slot) ? current[slot] : ZvWidget::GetParameterValue(slot);
}

void ZvXoverTransferFunctionWidget::SetDataSource(unsigned int index, const void* record)
{
    // Keeps the pointer without copying, so the record must outlive its use here; bandWeight reads
    // it again at each paint. An index beyond the bands is ignored.
    if (index < static_cast<unsigned int>(bandCount))
        records[index] = static_cast<const VekMeterRecord*>(record);
}

void ZvXoverTransferFunctionWidget::SetAnalyserSource(const ZvAnalyserRingBlock* blocks, int channels)
{
    // Without channels the source counts as absent, which also stops the copying and drawing of
    // the analyser. The blocks are not owned.
    source = channels > 0 ? blocks : nullptr;
    sourceChannels = source != nullptr ? channels : 0;
    blockCopy.assign(static_cast<std::size_t>(sourceChannels), ZvAnalyserRingBlock{});
    traces.setChannelCount(sourceChannels);
    traces.resize(traces.columnCount());
}

void ZvXoverTransferFunctionWidget::ParameterChanged()
{
    // Painting works from this private copy and does not read the live blocks, so a frame is drawn
    // from one snapshot. Nothing is copied while the analyser is off.
    if (analyserOn && source != nullptr && !blockCopy.empty())
        ZvAnalyserRing::copyBlocks(source, blockCopy.data(), sourceChannels);
    ParameterStateChanged();
}

void ZvXoverTransferFunctionWidget::SetDefaultValue(double value, unsigned int slot)
{
    if (inRange(slot))
        defaults[slot] = value;
    else
        ZvWidget::SetDefaultValue(value, slot);
}

// New limits take effect at the next SetParameterValue; the current value is not clamped again
// here.
void ZvXoverTransferFunctionWidget::SetMinValue(double value, unsigned int slot)
{
    if (inRange(slot))
        minimum[slot] = value;
    else
        ZvWidget::SetMinValue(value, slot);
}

void ZvXoverTransferFunctionWidget::SetMaxValue(double value, unsigned int slot)
{
    if (inRange(slot))
        maximum[slot] = value;
    else
        ZvWidget::SetMaxValue(value, slot);
}

double ZvXoverTransferFunctionWidget::GetDefaultValue(unsigned int slot)
{
    return inRange(slot) ? defaults[slot] : ZvWidget::GetDefaultValue(slot);
}

double ZvXoverTransferFunctionWidget::GetMinValue(unsigned int slot)
{
    return inRange(slot) ? minimum[slot] : ZvWidget::GetMinValue(slot);
}

double ZvXoverTransferFunctionWidget::GetMaxValue(unsigned int slot)
{
    return inRange(slot) ? maximum[slot] : ZvWidget::GetMaxValue(slot);
}

double ZvXoverTransferFunctionWidget::GetDisplayedValue(unsigned int slot)
{
    return inRange(slot) ? current[slot] : ZvWidget::GetDisplayedValue(slot);
}

void ZvXoverTransferFunctionWidget::setAnalyserOn(bool on)
{
    analyserOn = on;
    // Averages gathered before the analyser was switched off would otherwise blend into the new
    // display.
    if (on)
        traces.resetAverages();
    // The logo is part of the cached background and changes with this switch.
    ClearPaintCache();
    ParameterStateChanged();
}

// --- Mouse and menu -----------------------------------------------------------------------------------------

void ZvXoverTransferFunctionWidget::mouseDown(const juce::MouseEvent& e)
{
    // A press that arrives while a drag is still open closes it first, which keeps BeginTouch and
    // EndTouch paired.
    if (dragging && selected >= 0)
        EndTouch(static_cast<unsigned int>(selected));
    curvesDirty = true;
    // Each press starts without a selection, so clicking away from the handles brings the analyser
    // back to full strength.
    selected = -1;
    dragging = false;
    moved = false;
    if (e.mods.isPopupMenu())
    {
        if (analyserAvailable)
            showOptionsMenu();
        ParameterStateChanged();
        return;
    }
    // 8 pixels above the plot's bottom is the centre of the diamond drawn in renderCurveLayer;
    // moving one means moving the other.
    const juce::Point<float> grip(0.0f, float(plotBounds.getBottom() - 8));
    for (int i = 0; i + 1 < bandCount; ++i)
    {
        const juce::Point<float> handle(float(handleX[static_cast<std::size_t>(i)]), grip.y);
        // A circle of 10 pixels, a little larger than the diamond. Where handles overlap, the
        // lower index wins.
        if (handle.getDistanceFrom(e.position) <= 10.0f)
        {
            selected = i;
            dragging = true;
            BeginTouch(static_cast<unsigned int>(i));
            break;
        }
    }
    ParameterStateChanged();
}

void ZvXoverTransferFunctionWidget::mouseDrag(const juce::MouseEvent& e)
{
    // Recorded even without a grabbed handle, so a press that travels and ends on the logo does
    // not count as a click.
    if (e.getDistanceFromDragStart() > 0)
        moved = true;
    if (!dragging || selected < 0)
        return;
    // pixelToX returns a fraction of kDisplayRate, so it is multiplied back to Hz before the
    // limits apply.
    const double f = std::clamp(plotter.pixelToX(e.position.x) * kDisplayRate, kCrossoverMin,
                                kDragMaxFraction * kDisplayRate);
    SetParameterValue(static_cast<unsigned int>(selected), f, true);
}

void ZvXoverTransferFunctionWidget::mouseUp(const juce::MouseEvent& e)
{
    if (dragging)
    {
        // The selection outlives the drag and keeps the analyser dimmed until the next press
        // clears it. The return below keeps a drag released over the logo from toggling the
        // analyser.
        dragging = false;
        if (selected >= 0)
            EndTouch(static_cast<unsigned int>(selected));
        return;
    }
    if (!moved && analyserAvailable && !e.mods.isPopupMenu() && logoBounds.contains(e.position))
        setAnalyserOn(!analyserOn);
}

void ZvXoverTransferFunctionWidget::showOptionsMenu()
{
    juce::PopupMenu menu;
    // Row numbers double as menu ids, and the callback tells them from the trace items 6 to 9 by
    // number alone, so the two ranges must not overlap.
    for (int row = 1; row <= kRangeRows; ++row)
        menu.addItem(row, rangeText(row), true, rangeIndex == row);
    menu.addSeparator();
    menu.addItem(6, "Show Instantaneous Trace", true, showInstantaneous);
    menu.addItem(7, "Show Average Trace", true, showAverage);
    if (sourceChannels > 1)
    {
        menu.addSeparator();
        menu.addItem(8, "Show Left Channel", true, showLeft);
        menu.addItem(9, "Show Right Channel", true, showRight);
    }
    // The menu may outlast the widget, so the callback checks this pointer before touching any
    // member.
    juce::Component::SafePointer<ZvXoverTransferFunctionWidget> self(this);
    ZvMenuPresenter::get().show(menu, this, rangeIndex, [self](int id) {
        if (self == nullptr)
            return;
        auto& w = *self;
        const unsigned int n = static_cast<unsigned int>(w.bandCount);
        if (id >= 1 && id <= kRangeRows)
        {
            w.SetParameterValue(n, id - 1, true);
            return;
        }
        if (id < 6 || id > 9)
            return;
        const bool only = juce::ModifierKeys::currentModifiers.isAltDown();
        // Ids 6 and 7 form one pair and 8 and 9 the other. These are references to the switches
        // themselves: Alt with id 7 turns the average on and the instantaneous trace off, while a
        // plain click flips the picked one and leaves its partner.
        bool& a = id <= 7 ? w.showInstantaneous : w.showLeft;
        bool& b = id <= 7 ? w.showAverage : w.showRight;
        bool& picked = (id == 6 || id == 8) ? a : b;
        bool& other = (id == 6 || id == 8) ? b : a;
        if (only)
        {
            picked = true;
            other = false;
        }
        else
            picked = !picked;
        // The switches are already changed and are packed here, so SetParameterValue stores and
        // reports the new combination.
        w.SetParameterValue(n - 1, w.getTraceFlags(), true);
    });
}

// --- Drawing -----------------------------------------------------------------------------------------------

juce::Colour ZvXoverTransferFunctionWidget::bandColour(int b) const
{
    const ZvRgba& c = colours[static_cast<std::size_t>(b)];
    return juce::Colour::fromFloatRGBA(float(c.r), float(c.g), float(c.b), float(c.a));
}

// Word 3 of the band's record serves as a linear factor on its magnitude; a band without a record
// counts with 1.
double ZvXoverTransferFunctionWidget::bandWeight(int b) const
{
    const VekMeterRecord* r = records[static_cast<std::size_t>(b)];
    return r != nullptr ? double(r->words[3]) : 1.0;
}

// Adds magnitudes and ignores phase. Two bands that each stand at 0.5 where they cross, with
// weights of 1, give a total of 1.
double ZvXoverTransferFunctionWidget::sumMagnitude(double x) const
{
    double total = 0.0;
    for (int b = 0; b < bandCount; ++b)
        total += bandWeight(b) * cascadeMagnitude(sections[static_cast<std::size_t>(b)], x);
    return total;
}

void ZvXoverTransferFunctionWidget::renderCurveLayer(float scale)
{
    const int count = int(sum.size());
    for (int b = 0; b < bandCount; ++b)
    {
        const XoverSectionSet& set = sections[static_cast<std::size_t>(b)];
        // Samples plain gains, not pixel rows, because paint still has to weight and add them. The
        // plotter only refers to the lambda, which lives until this call returns.
        plotter.sampleFunction([&set](double x, void*) { return cascadeMagnitude(set, x); }, count, false,
                               magnitudes[static_cast<std::size_t>(b)].data(), nullptr);
    }
    curveLayer = juce::Image(juce::Image::ARGB, std::max(1, int(float(getWidth()) * scale)),
                             std::max(1, int(float(getHeight()) * scale)), true);
    // Marked as done before the early return, so a single band, whose curve is shown by the sum
    // alone, is not sampled again at each paint.
    curveLayerScale = scale;
    curvesDirty = false;
    if (bandCount < 2 || count <= 0)
        return;
    juce::Graphics g(curveLayer);
    // The image has device resolution while the drawing below stays in component coordinates,
    // which keeps the curves sharp at any scale.
    g.addTransform(juce::AffineTransform::scale(scale));
    ZvGraphicsDrawingTarget target(g);
    plotter.setTarget(&target);
    for (int b = 0; b < bandCount; ++b)
    {
        plotter.setCurveColour(colours[static_cast<std::size_t>(b)]);
        plotter.plotValues(count, magnitudes[static_cast<std::size_t>(b)].data());
    }
    // The target is local to this method, so the plotter must not keep its address.
    plotter.setTarget(nullptr);
    const float bottom = float(plotBounds.getBottom() - 2), top = float(plotBounds.getY() + 2);
    for (int i = 0; i + 1 < bandCount; ++i)
    {
        const float x = float(handleX[static_cast<std::size_t>(i)]);
        // A handle takes the even mix of the two bands it separates.
        const juce::Colour mixed = bandColour(i).interpolatedWith(bandColour(i + 1), 0.5f);
        juce::Path diamond;
        diamond.startNewSubPath(x, bottom);
        diamond.lineTo(x + 6.0f, bottom - 6.0f);
        diamond.lineTo(x, bottom - 12.0f);
        diamond.lineTo(x - 6.0f, bottom - 6.0f);
        diamond.closeSubPath();
        g.setColour(mixed.withMultipliedAlpha(0.5f));
        g.fillPath(diamond);
        g.setColour(mixed);
        g.drawLine(x, top, x, bottom - 12.0f, 1.0f);
        g.strokePath(diamond, juce::PathStrokeType(2.0f));
    }
}

void ZvXoverTransferFunctionWidget::drawAnalyser(juce::Graphics& g, float scale)
{
    // Takes its size from the curve layer, which paint brings up to date first. A layer of the
    // right size is cleared and reused instead of allocated again.
    if (analyserLayer.getWidth() != curveLayer.getWidth() || analyserLayer.getHeight() != curveLayer.getHeight())
        analyserLayer = juce::Image(juce::Image::ARGB, curveLayer.getWidth(), curveLayer.getHeight(), true);
    else
        analyserLayer.clear(analyserLayer.getBounds());
    const double s = scale;
    // The traces are written straight into the image, so these bounds are in scaled pixels: a plot
    // starting at 40 begins at column 60 for a scale of 1.5.
    const int left = int(plotBounds.getX() * s), right = int(plotBounds.getRight() * s);
    const int height = int(plotBounds.getHeight() * s);
    const int top = int(plotBounds.getY() * s), bottom = int((plotBounds.getBottom() - 2) * s);
    const int x1 = int(plotBounds.getRight() * s - 1);
    {
        // The inner block ends the pixel access before the layer is drawn below.
        juce::Image::BitmapData pixels(analyserLayer, juce::Image::BitmapData::readWrite);
        for (int ch = 0; ch < std::min(2, sourceChannels); ++ch)
        {
            if ((ch == 0 && !showLeft) || (ch == 1 && !showRight))
                continue;
            traces.compute(ch, blockCopy[static_cast<std::size_t>(ch)], plotter, s, left, right, height, rateRatio);
            traces.draw(pixels, ch, showInstantaneous, showAverage, selected >= 0 ? 128 : 255, top, bottom, left, x1);
        }
    }
    juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(selected >= 0 ? 0.5f : 1.0f);
    g.drawImageTransformed(analyserLayer, juce::AffineTransform::scale(1.0f / scale));
}

void ZvXoverTransferFunctionWidget::paint(juce::Graphics& g)
{
    // When the cache has nothing to show, this pass draws only the static parts: bezel, title,
    // grid and logo. The curves, analyser and sum change more often and belong to the passes where
    // the cache was drawn.
    if (!DrawPaintCache(g))
    {
        drawDisplayBezel(this, g, bezelBounds, 1, juce::Colours::black);
        const juce::Font font = GetFont() != nullptr
                                    ? *GetFont()
                                    : juce::Font(1.1f * float(getWidgetFontSize()), getDefaultFontStyleFlags());
        g.setFont(font);
        g.setColour(GetTextColor());
        const juce::Rectangle<int> d = GetDrawingBounds();
        g.drawText(getName(), juce::Rectangle<int>(plotBounds.getX(), d.getY(), plotBounds.getWidth(),
                                                   std::max(0, plotBounds.getY() - d.getY())),
                   juce::Justification::centred, true);
        ZvGraphicsDrawingTarget target(g);
        const juce::Colour text = GetTextColor();
        plotter.setLabelColour({ text.getFloatRed(), text.getFloatGreen(), text.getFloatBlue(), 1.0 });
        plotter.setTarget(&target);
        plotter.drawGrid();
        plotter.setTarget(nullptr);
        if (analyserAvailable)
        {
            const juce::Image& logo = analyserOn ? logoGlow : logoNoGlow;
            if (logo.isValid() && !logoBounds.isEmpty())
            {
                g.setOpacity(analyserOn ? 1.0f : 128.0f / 255.0f);
                g.drawImage(logo, logoBounds, juce::RectanglePlacement::stretchToFit);
                g.setOpacity(1.0f);
            }
        }
        // The background is redrawn after a resize, a range change or an analyser switch, and the
        // averages start afresh with it.
        traces.resetAverages();
        return;
    }
    const float scale = getContextPixelScale(g);
    // The scale is part of the test because moving to a display with another pixel density needs a
    // new layer even when no filter has changed.
    if (curvesDirty || curveLayerScale != scale || !curveLayer.isValid())
        renderCurveLayer(scale);
    // The band curves and the sum step back to about half opacity while the analyser is the focus,
    // and return to full once a crossover is selected.
    const bool dim = analyserOn && selected < 0;
    {
        juce::Graphics::ScopedSaveState state(g);
        g.setOpacity(dim ? 128.0f / 255.0f : 1.0f);
        g.drawImageTransformed(curveLayer, juce::AffineTransform::scale(1.0f / scale));
    }
    if (analyserOn && source != nullptr && !blockCopy.empty())
        drawAnalyser(g, scale);

    const int count = int(sum.size());
    if (count <= 0)
        return;
    // The sum is rebuilt at each paint because the weights come from live records, while the
    // magnitudes are cached. Gains of 0.5 and 0.5 with weights 1 and 2 give 1.5.
    std::fill(sum.begin(), sum.end(), 0.0);
    for (int b = 0; b < bandCount; ++b)
    {
        const double w = bandWeight(b);
        const auto& m = magnitudes[static_cast<std::size_t>(b)];
        for (int j = 0; j < count; ++j)
            sum[static_cast<std::size_t>(j)] += w * m[static_cast<std::size_t>(j)];
    }
    ZvGraphicsDrawingTarget target(g);
    sumPlotter.setCurveColour({ 1.0, 1.0, 1.0, dim ? 0.5 : 1.0 });
    // Like the band plotter, this one borrows a target local to paint and must release it before
    // returning.
    sumPlotter.setTarget(&target);
    sumPlotter.plotValues(count, sum.data());
    sumPlotter.setTarget(nullptr);
}
