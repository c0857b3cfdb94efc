// Layout, the two cached layers, curves, handles and the live readout of the EQ display.

#include "displays/eq/ZvTransferFunctionWidget.h"

#include "displays/eq/ZvEqPixels.h"
#include "displays/maths/EqBandResponse.h"
#include "displays/plot/ZvAxisLabels.h"
#include "displays/plot/ZvGraphicsDrawingTarget.h"

#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/style/ZvStyleDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Lays out the EQ display and paints it from two cached layers. The paint cache holds the bezel,
// grid, title and logo; the curve layer is a copy of it with curves and handles drawn on top,
// rebuilt when curveLayerDirty is set. paint refreshes whichever layer is stale, then adds the
// analyser traces, lasso and readout, which are never stored in either. The plotter is shared by
// all of this and works in frequency divided by sample rate, so it must be configured before
// handles are placed or curves drawn.
ZvRgba rgbaOf(juce::Colour c) { return {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()}; }

juce::Colour colourOf(const double (&c)[4])
{
    // Clamping first keeps the byte conversion in range; the product is truncated, so 0.5 becomes
    // 127.
    const auto byte = [](double v) { return static_cast<juce::uint8>(std::clamp(v, 0.0, 1.0) * 255.0); };
    return juce::Colour(byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
}
} // namespace

juce::Font ZvTransferFunctionWidget::getDisplayFont()
{
    if (auto* font = GetFont())
        return *font;
    return juce::Font(1.1f * static_cast<float>(getWidgetFontSize()), getDefaultFontStyleFlags());
}

void ZvTransferFunctionWidget::resized()
{
    const auto r = GetDrawingBounds();
    const auto font = getDisplayFont();
    // The left margin is as wide as a sample label and the top margin 1.2 font heights. The same
    // top margin is taken off the bottom again below, which leaves room for labels under the plot.
    const int left = static_cast<int>(std::ceil(font.getStringWidthFloat("+24+")));
    const int top = static_cast<int>(std::ceil(font.getHeight() * 1.2f));
    const int px = r.getX() + left;
    const int py = r.getY() + top;
    const int right = r.getX() + r.getWidth() - 2;
    const int pw = right - px;
    const int ph = (r.getY() + r.getHeight() - 2 - top) - py;
    plotArea = {px, py, pw, ph};
    // The logo only ever shrinks: it has full size from a plot width of about 494 and roughly half
    // size at 247.
    const float k = std::min(1.0f, static_cast<float>(pw) * 0.85f / 420.0f);
    const int lw = static_cast<int>(static_cast<float>(logoNoGlow.getWidth()) * k);
    const int lh = static_cast<int>(static_cast<float>(logoNoGlow.getHeight()) * k);
    logoArea = {right - lw - 2, py + 2, lw, lh};
    backgroundArea = {px - 2, py - 2, std::max(0, pw + 4), std::max(0, ph + 4)};
    // Both this and replot depend on the new plotArea, so they follow its assignment.
    resizeAnalyzerTraces();
    replot();
    layoutBandWheel();
}

void ZvTransferFunctionWidget::configurePlot()
{
    const double fs = sampleRate;
    plotter.setPixelRangeX(plotArea.getX(), plotArea.getX() + plotArea.getWidth());
    plotter.setPixelRangeY(plotArea.getY(), plotArea.getY() + plotArea.getHeight());
    plotter.setXLabelScale(fs);
    plotter.setXGridLines(1);
    plotter.setYGridLines(1);
    plotter.setXTicks(1);
    plotter.setYTicks(1);
    plotter.setXLabelFormatter(&formatFrequencyLabel);
    plotter.setYLabelFormatter(&formatGainLabel);
    plotter.setReferenceLine(1.0);
    plotter.setGridColour(rgbaOf(gridColour));
    plotter.setBackgroundColour({0, 0, 0, 1});
    plotter.setFrameColour({1, 1, 1, 1});
    plotter.setLabelColour(rgbaOf(GetTextColor85()));
    plotter.setGridLineWidth(0.5);
    plotter.setCurveLineWidth(2.5);
    // The axis runs from 10 Hz to 22050 Hz as fractions of the sample rate: at 44100 that is about
    // 0.00023 to 0.5. The label scale set above turns these back into Hz.
    plotter.setDataRangeX(10.0 / fs, 22050.0 / fs);
    plotter.setXScaleMode(2);
    plotter.setXGridStep(10.0);
    plotter.setXMinorStep(1.0);
    plotter.setDataRangeY(minGain, maxGain);
    plotter.setYGridStart(firstGridLine);
    plotter.setYLogScale(1);
    plotter.setYGridStep(majorStep);
    plotter.setYMinorStep(minorStep);
    plotter.setInsetEnabled(0);
    plotter.setBackgroundEnabled(0);
    plotter.updatePlotRect();
}

// Recomputes the handle pixels chosen by the bits in parts: 1 for the vertical positions, 2 for
// the centre's x, 4 for the two bandwidth edges. The edges depend on the frequency too, so a
// frequency change needs 2 and 4 together, that is 6.
void ZvTransferFunctionWidget::updateBandHandles(int b, int parts)
{
    if (b < 0 || b >= bandCount)
        return;
    auto& band = bands[static_cast<size_t>(b)];
    const auto& f = fields(b);
    // The unity gain line, limited to the 16-bit range before the narrowing cast so that it cannot
    // wrap.
    const auto y0 = static_cast<int16_t>(std::clamp(zveq::toPixel(plotter.yToPixel(1.0)) - 1, -32768, 32767));
    if ((parts & 1) != 0)
    {
        // In model mode, a band whose row flag 2 is off sits on the unity line whatever gain it
        // holds.
        const double gain = isModelOn() && !modelRowFlag(b, 2) ? 1.0 : f.gain;
        band.y = zveq::toPixel(plotter.yToPixel(gain)) - 1;
        // The edge handles sit halfway between the centre and the unity line: with band.y 100 and
        // y0 200 they are at 150.
        band.upperY = band.lowerY = (band.y + y0) / 2;
    }
    if ((parts & 2) != 0)
        band.x = zveq::toPixel(plotter.xToPixel(f.frequency / sampleRate));
    if ((parts & 4) != 0)
    {
        double w = f.bandwidth;
        // Model mode stores the reciprocal of the width in octaves, so 2 means half an octave.
        // Zero or less gives width 0 and puts both edges on the centre frequency.
        if (isModelOn())
            w = f.bandwidth > 0.0 ? 1.0 / f.bandwidth : 0.0;
        // The edges lie w octaves either side: 1000 Hz with w = 1 gives 2000 Hz and 500 Hz.
        band.upperX = zveq::toPixel(plotter.xToPixel(std::exp2(w) * f.frequency / sampleRate));
        band.lowerX = zveq::toPixel(plotter.xToPixel(std::exp2(-w) * f.frequency / sampleRate));
    }
    if (b == wheelBand && bandWheel != nullptr)
    {
        layoutBandWheel();
        wheelSetValues();
    }
}

void ZvTransferFunctionWidget::paint(juce::Graphics& g)
{
    const float s = getContextPixelScale(g);
    repaintPending = false;
    bool rebuilt = false;
    // A changed pixel scale makes the cache as stale as an invalid one. The test for
    // IsRenderingCache keeps a paint made for the cache from starting another rebuild.
    if (!IsRenderingCache() && (!IsPaintCacheValid() || GetPaintCacheScale() != s))
    {
        resetAnalyzerChannels();
        ClearPaintCache();
        const bool wheelWasVisible = wheelVisible();
        wheelSetVisible(false);
        UpdatePaintCache(s);
        if (wheelWasVisible)
            wheelSetVisible(true);
        rebuilt = true;
    }
    if (IsRenderingCache())
    {
        paintBackgroundLayer(g);
        // The curve layer starts as a copy of this background, so a new background always makes it
        // out of date.
        curveLayerDirty = true;
        backgroundDirty = false;
        return;
    }
    if (curveLayerDirty)
    {
        if (rebuilt)
        {
            juce::Image copy = GetPaintCache().createCopy();
            // Drawing happens on a private copy outside the lock; only the handover of the
            // finished image is locked.
            drawCurves(GetPaintCacheScale(), copy);
            std::lock_guard<std::mutex> lock(curveLayerLock);
            curveLayer = copy;
        }
        else
            UpdateBackground();
    }
    {
        juce::Graphics::ScopedSaveState state(g);
        // The layers are stored in device pixels. Undoing the context scale, 0.5 at s = 2, draws
        // them one to one.
        g.addTransform(juce::AffineTransform::scale(1.0f / s));
        g.setColour(juce::Colours::black);
        juce::Image layer;
        {
            std::lock_guard<std::mutex> lock(curveLayerLock);
            // This copies the image handle, not the pixels. It keeps the layer alive after the
            // lock is released, even if curveLayer is replaced meanwhile.
            layer = curveLayer;
        }
        if (layer.isValid())
        {
            if (analyzerOn && analyzerSource.blocks != nullptr)
                g.drawImageAt(analyzerStep(layer), 0, 0);
            else
                g.drawImageAt(layer, 0, 0);
        }
    }
    // The lasso is drawn straight to the screen in layout units, so moving it needs no new curve
    // layer.
    if (dragMode == DragMode::lasso)
    {
        g.setColour(juce::Colours::white.withAlpha(0.25f));
        g.fillRect(lasso);
        g.setColour(juce::Colours::white);
        g.drawRect(lasso, 1);
    }
    if (liveReadout && mouseInside)
        drawLiveReadout(g);
}

void ZvTransferFunctionWidget::paintBackgroundLayer(juce::Graphics& g)
{
    const auto font = getDisplayFont();
    drawDisplayBezel(this, g, backgroundArea, 1, juce::Colours::black);
    {
        ZvGraphicsDrawingTarget target(g);
        plotter.setLabelColour(rgbaOf(GetTextColor85()));
        plotter.setTarget(&target);
        g.setFont(font);
        plotter.drawGrid();
        // The target is a local object, so the plotter must drop its pointer before the scope
        // ends.
        plotter.setTarget(nullptr);
    }
    g.setColour(GetTextColor85());
    g.setFont(font);
    const auto bounds = GetDrawingBounds();
    g.drawText(getName(), plotArea.getX(), bounds.getY(), plotArea.getWidth(),
               std::max(0, plotArea.getY() - bounds.getY()), juce::Justification::centred, true);
    if (showLogoButton)
    {
        const auto& logo = analyzerOn ? logoGlow : logoNoGlow;
        if (logo.isValid())
        {
            g.setColour(analyzerOn ? juce::Colours::black : juce::Colours::white.withAlpha(static_cast<juce::uint8>(128)));
            g.drawImage(logo, logoArea.getX(), logoArea.getY(), logoArea.getWidth(), logoArea.getHeight(), 0, 0,
                        logo.getWidth(), logo.getHeight());
        }
    }
    g.setColour(juce::Colours::black);
}

void ZvTransferFunctionWidget::UpdateBackground()
{
    // Without a background there is nothing to draw on. The dirty flag stays set, so a later paint
    // still builds the layer.
    if (!GetPaintCache().isValid())
        return;
    juce::Image copy = GetPaintCache().createCopy();
    drawCurves(GetPaintCacheScale(), copy);
    std::lock_guard<std::mutex> lock(curveLayerLock);
    curveLayer = copy;
}

void ZvTransferFunctionWidget::drawCurves(float scale, juce::Image& image)
{
    // Filters are brought up to date before the dirty test and before anything evaluates a curve.
    redesignDirtyBands();
    if (!curveLayerDirty)
        return;
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    const int shown = firMode ? std::min(bandCount, 1) : bandCount;
    ZvGraphicsDrawingTarget target(g);
    plotter.setTarget(&target);
    // Separate band curves appear only when there are several bands, and then just for those
    // selected and not hidden.
    if (shown > 1)
        for (int b = 0; b < shown; ++b)
        {
            if (!isBandSelected(b) || isBandHidden(b))
                continue;
            plotter.setCurveColour(rgbaOf(colourOf(bands[static_cast<size_t>(b)].colour)));
            plotter.plotFunction([this, b](double x, void*) { return computeBandGainAtFrequency(b, x); }, 0, nullptr);
        }
    ZvRgba combined = combinedColour;
    // The counterpart of the trace alpha in analyzerStep: with the analyser on and nothing
    // selected the combined curve is half transparent and the traces opaque; a selection swaps the
    // two.
    combined.a = analyzerOn && selection.none() ? 0.5 : 1.0;
    plotter.setCurveColour(combined);
    plotter.plotFunction([this](double x, void*) { return computeGainAtFrequency(x); }, 0, nullptr);
    numberText.setScale(GetPaintCacheScale());
    for (int b = 0; b < shown; ++b)
        if (!isBandHidden(b))
            drawBandHandle(g, b);
    if (!referenceSections.empty())
    {
        plotter.setCurveColour({0.5, 0.5, 0.5, 1.0});
        plotter.setCurveLineWidth(1.0);
        plotter.plotFunction(
            [this](double x, void*) {
                const EqZPowers z(x);
                std::complex<double> h(1.0, 0.0);
                // Each entry holds three numerator then three denominator coefficients, so {1, 0,
                // 0, 1, 0, 0} is a gain of 1. c[3] is not assumed to be 1.
                for (const auto& c : referenceSections)
                    h *= (c[0] + c[1] * z.z[1] + c[2] * z.z[2]) / (c[3] + c[4] * z.z[1] + c[5] * z.z[2]);
                return std::abs(h);
            },
            0, nullptr);
        // The plotter keeps its line width between calls, so the value from configurePlot is put
        // back for the next redraw.
        plotter.setCurveLineWidth(2.5);
    }
    plotter.setTarget(nullptr);
    curveLayerDirty = false;
}

void ZvTransferFunctionWidget::setReferenceSections(std::vector<std::array<double, 6>> sections)
{
    referenceSections = std::move(sections);
    // While updates are deferred the sections are only stored, and show at the next redraw that
    // finds the curves dirty.
    if (!AreUpdatesDeferred())
        markCurvesDirty();
}

void ZvTransferFunctionWidget::drawBandHandle(juce::Graphics& g, int b)
{
    const auto& band = bands[static_cast<size_t>(b)];
    juce::Colour c = colourOf(band.colour);
    const bool selected = isBandSelected(b);
    const float R = 6.0f, r = 3.0f, thickness = 2.0f;
    const bool passFilter = !firMode && (fields(b).kind == 3 || fields(b).kind == 4);
    // Edge handles need a selected band. Model mode then asks row flag 3; otherwise kinds 3 and 4
    // have none.
    const bool edges = showBandwidthHandles && selected && (isModelOn() ? modelRowFlag(b, 3) : !passFilter);
    if (!selected)
        c = c.darker(0.4f);
    const auto circle = [](float x, float y, float radius) {
        return juce::Rectangle<float>(x - radius, y - radius, 2 * radius, 2 * radius);
    };
    const float x = static_cast<float>(band.x), y = static_cast<float>(band.y);
    g.setColour(c.withMultipliedAlpha(0.5f));
    g.fillEllipse(circle(x, y, R));
    if (edges)
    {
        g.fillEllipse(circle(static_cast<float>(band.upperX), static_cast<float>(band.upperY), r));
        g.fillEllipse(circle(static_cast<float>(band.lowerX), static_cast<float>(band.lowerY), r));
    }
    g.setColour(c);
    g.drawEllipse(circle(x, y, R), thickness);
    if (bandCount > 1 && !firMode)
        numberText.drawText(g, juce::String(b + 1), band.x + static_cast<int>(R) + 2,
                            band.y - static_cast<int>(R) + 2 + numberText.getAscent(), juce::Justification::left);
    if (edges)
    {
        g.drawEllipse(circle(static_cast<float>(band.upperX), static_cast<float>(band.upperY), r), thickness);
        g.drawEllipse(circle(static_cast<float>(band.lowerX), static_cast<float>(band.lowerY), r), thickness);
    }
}

juce::String ZvTransferFunctionWidget::formatReadoutFrequency(double f)
{
    char text[64];
    // Exactly 1000 still prints as "1000.0 Hz"; 1500 prints as "1.50 kHz".
    if (f > 1000.0)
        std::snprintf(text, sizeof text, "%.2f kHz", f / 1000.0);
    else
        std::snprintf(text, sizeof text, "%.1f Hz", f);
    return text;
}

// Names the nearest equal-tempered note and its deviation, counting semitones from middle C at
// 261.63 Hz. For 450 Hz the distance is about 9.39, so n is 9 and the text is "A4 (+38.9 cents)".
juce::String ZvTransferFunctionWidget::formatNoteText(double f)
{
    static const char* const names[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    static const double ratio = std::pow(2.0, 1.0 / 12.0);
    // The negated comparison also rejects NaN, before the logarithm is taken.
    if (!(f > 0.0) || !std::isfinite(f))
        return {};
    const double nd = std::round(std::log(f / 261.63) / std::log(ratio));
    if (!(std::fabs(nd) < 1.0e6))
        return {};
    const int n = static_cast<int>(nd);
    const double d = std::pow(ratio, n);
    // The first octave estimate only decides whether the note is named at all (below about 4.2 Hz it is not).
    const int estimate = n >= 0 ? static_cast<int>(n / 12.0 + 4) : static_cast<int>(n / 12.0 + 5);
    if (estimate < 0)
        return {};
    // Floored division keeps the name index inside the table for every n.
    const int q = static_cast<int>(std::floor(n / 12.0));
    const int octave = q + 4;
    // For n = -1, q is -1 and k is 11, giving "B3"; truncating division would give k = -1.
    const int k = n - 12 * q;
    const double cents = 1200.0 * std::log2(f / (d * 261.63));
    char text[64];
    std::snprintf(text, sizeof text, "%s%d", names[k], octave);
    juce::String result(text);
    if (cents > 0.0)
    {
        std::snprintf(text, sizeof text, " (+%.1f cents)", cents);
        result += text;
    }
    else if (cents < 0.0)
    {
        std::snprintf(text, sizeof text, " (-%.1f cents)", -cents);
        result += text;
    }
    return result;
}

void ZvTransferFunctionWidget::drawLiveReadout(juce::Graphics& g)
{
    const int h = static_cast<int>(getHeight() * 0.25);
    const int w = static_cast<int>(h * 1.7);
    const int x = static_cast<int>(getWidth() * 0.025 + plotArea.getX());
    const int y = static_cast<int>(backgroundArea.getY() + backgroundArea.getHeight() - h -
                                   backgroundArea.getHeight() * 0.025);
    // Three lines of a quarter height start half a line down, so they fit: with h = 100 they run
    // from 12 to 87.
    const int l = h / 4;
    const juce::Rectangle<float> box(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                     static_cast<float>(h));
    g.setColour(juce::Colours::white.withAlpha(0.1f));
    g.fillRoundedRectangle(box, static_cast<float>(w) / 8.0f);
    g.setColour(juce::Colours::white);
    g.drawRoundedRectangle(box, static_cast<float>(w) / 8.0f, 2.0f);
    g.setFont(getDisplayFont().withHeight(static_cast<float>(std::max(l, 1))));
    // Only the pointer's frequency matters: the level shown is that of the combined curve there,
    // not the pointer's height.
    const auto [f, gain] = pixelToFrequencyAndGain(lastMouse);
    juce::ignoreUnused(gain);
    const double m = computeGainAtFrequency(f / sampleRate);
    char dbText[64];
    std::snprintf(dbText, sizeof dbText, "%.2f dB", 20.0 * std::log10(m));
    const juce::String lines[3] = {formatReadoutFrequency(f), formatNoteText(f), dbText};
    int top = y + std::min(h, l / 2);
    for (const auto& line : lines)
    {
        const int lineHeight = std::max(0, std::min(y + h - top, l));
        g.drawText(line, x, top, w, lineHeight, juce::Justification::centred, true);
        top += l;
    }
}
