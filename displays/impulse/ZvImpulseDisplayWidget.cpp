/*
 * Work passes from the message thread to a worker and returns as a repaint: SetParameterValue sets
 * a flag, a timer tick that finds it wakes the worker, and the worker updates the source under the
 * lock and requests a paint. That paint clears repaintPending and signals, which frees the worker
 * for another update. Drawing stacks a cached frame and title, the trace and the time grid. None
 * of the background work runs before startUpdates.
 */
#include "displays/impulse/ZvImpulseDisplayWidget.h"

#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/style/ZvStyleDrawing.h"

#include <algorithm>
#include <cmath>

ZvImpulseDisplayWidget::ZvImpulseDisplayWidget() : juce::Thread("Impulse Thread")
{
    SetSlotCount(kSlots);
    // The arrays start at zero, and a range of 0..0 would clamp each value to 0.
    for (int i = 0; i < kSlots; ++i)
        maximum[i] = 1.0;
    setBufferedToImage(false);
}

ZvImpulseDisplayWidget::~ZvImpulseDisplayWidget()
{
    // The timer stops first so that it cannot wake the worker again. The exit request precedes the
    // wake-ups so that the worker sees it on waking, and the two signals cover both places where
    // it waits for an event.
    stopTimer();
    signalThreadShouldExit();
    notify();
    paintFinished.signal();
    stopThread(kStopTimeoutMs);
    const juce::ScopedLock sl(lock);
    source.reset();
}

void ZvImpulseDisplayWidget::SetSource(std::unique_ptr<ImpulseSource> s)
{
    // Waits for a running update, so the old source is not deleted while the worker uses it.
    const juce::ScopedLock sl(lock);
    source = std::move(s);
    repaint();
}

void ZvImpulseDisplayWidget::startUpdates(int timerMs)
{
    startThread();
    startTimer(std::max(1, timerMs));
}

void ZvImpulseDisplayWidget::setDisplayMode(int mode)
{
    displayMode = mode != 0 ? 1 : 0;
    repaint();
}

void ZvImpulseDisplayWidget::mouseDown(const juce::MouseEvent&) { setDisplayMode(displayMode == 1 ? 0 : 1); }

void ZvImpulseDisplayWidget::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (slot < kSlots)
    {
        // Sorting the bounds keeps std::clamp valid for a reversed range: minimum 1 and maximum 0
        // still clamp to 0..1.
        value = std::clamp(value, std::min(minimum[slot], maximum[slot]), std::max(minimum[slot], maximum[slot]));
        current[slot] = value;
        if (source)
        {
            source->setParameter(int(slot), value, notify);
            parameterChanged = true;
            repaint();
        }
    }
    ZvWidget::SetParameterValue(slot, value, notify);
}

void ZvImpulseDisplayWidget::timerCallback()
{
    if (!parameterChanged.exchange(false))
        return;
    notify();
    stopTimer();
}

void ZvImpulseDisplayWidget::run()
{
    while (!threadShouldExit())
    {
        wait(-1);
        if (threadShouldExit())
            break;
        // One update per paint; the wait gives way so that a hidden widget never blocks the thread for good.
        while (repaintPending && !threadShouldExit())
            paintFinished.wait(100);
        {
            // The lock ends with this block, before the message lock is requested. Holding it
            // longer could deadlock with SetSource, which waits for it on the message thread.
            const juce::ScopedLock sl(lock);
            if (source)
            {
                source->update();
                source->samples(0);
            }
        }
        // Passing the thread lets this wait end when exit is requested, so the destructor can wait
        // for the worker on the message thread.
        const juce::MessageManagerLock mml(this);
        if (!mml.lockWasGained())
            break;
        // Set while the message thread is held off, so the paint that answers this request cannot
        // clear the flag too early.
        repaintPending = true;
        paintFinished.reset();
        repaint();
    }
}

void ZvImpulseDisplayWidget::resized()
{
    const juce::Rectangle<int> d = GetDrawingBounds();
    const juce::Font font = GetFont() != nullptr
                                ? *GetFont()
                                : juce::Font(1.1f * textScale * float(getWidgetFontSize()), getDefaultFontStyleFlags());
    const int m = font.getStringWidth("+24+");
    const int t = int(1.2f * font.getHeight());
    const int left = d.getX() + m, top = d.getY() + t;
    plot = { left, top, std::max(0, (d.getX() + d.getWidth() - 2) - left), std::max(0, (d.getY() + d.getHeight() - 2 - t) - top) };
    bezel = plot.expanded(2);
    staticLayer = juce::Image(juce::Image::ARGB, std::max(1, getWidth()), std::max(1, getHeight()), true);
    traceLayer = juce::Image(juce::Image::ARGB, std::max(1, getWidth()), std::max(1, getHeight()), true);
    staticDirty = true;
}

void ZvImpulseDisplayWidget::renderStatic()
{
    staticLayer.clear(staticLayer.getBounds());
    juce::Graphics g(staticLayer);
    drawDisplayBezel(this, g, bezel, 1, juce::Colours::black);
    g.setColour(GetTextColor());
    g.setFont(GetWidgetFont().withHeight(1.1f * textScale * float(getWidgetFontSize())));
    g.drawText(getName(), juce::Rectangle<int>(plot.getX(), 0, plot.getWidth(), std::max(0, plot.getY() - 2)),
               juce::Justification::centred, true);
    staticDirty = false;
}

int ZvImpulseDisplayWidget::samplesPerColumn() const
{
    if (!source || plot.getWidth() <= 0)
        return 0;
    // For 44100 samples on 441 columns this gives 100; with fewer samples than columns it stays at
    // 1.
    return int(std::max<std::size_t>(1, source->sampleCount() / std::size_t(plot.getWidth())));
}

int ZvImpulseDisplayWidget::columnsPerTenth() const
{
    const int b = samplesPerColumn();
    // At 44100 Hz and 100 samples per column, 4410 samples make 44 columns after truncation.
    return b > 0 ? int(sampleRate * 0.1f / float(b)) : 0;
}

void ZvImpulseDisplayWidget::paint(juce::Graphics& g)
{
    if (!staticLayer.isValid())
        resized();
    if (staticDirty)
        renderStatic();
    g.drawImageAt(staticLayer, 0, 0);

    const juce::ScopedTryLock busy(lock);
    if (busy.isLocked() && source && plot.getWidth() > 2 && plot.getHeight() > 0)
    {
        const float* data = source->samples(0);
        const std::size_t N = source->sampleCount();
        const int left = plot.getX(), top = plot.getY(), width = plot.getWidth(), height = plot.getHeight();
        const std::size_t b = std::size_t(samplesPerColumn());
        const int d = columnsPerTenth();
        const int mid = int(top + height / 2.0);
        if (displayMode == 0)
        {
            g.setColour(juce::Colour(128, 128, 128));
            g.drawHorizontalLine(mid, float(left + 1), float(left + width - 1));
        }
        traceLayer.clear(traceLayer.getBounds());
        {
            juce::Graphics t(traceLayer);
            t.setColour(juce::Colour(0, 255, 0).withAlpha(juce::uint8(176)));
            float peak = 0.0f;
            if (displayMode == 0 && data != nullptr)
                for (std::size_t i = 0; i < N; ++i)
                    peak = std::max(peak, std::fabs(data[i]));
            // Scales the largest magnitude to half the height: peak 0.5 and height 100 give 100
            // pixels per unit. Silence gives 0 and draws no waveform.
            const double s = peak > 0.0f ? (height / 2.0) / peak : 0.0;
            std::size_t at = 0;
            for (int i = 1; i <= width - 2 && data != nullptr && s >= 0.0; ++i)
            {
                // lo and hi start at 0, so a waveform column reaches the centre line even when its
                // samples share one sign.
                float lo = 0.0f, hi = 0.0f, power = 0.0f;
                for (std::size_t k = 0; k < b && at < N; ++k, ++at)
                {
                    const float v = std::isfinite(data[at]) ? data[at] : 0.0f;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    power = std::max(power, v * v);
                }
                const float x = float(left + i);
                if (displayMode == 1)
                {
                    // Twelve decades of power span 120 dB: an amplitude of 0.001 has power 1e-6,
                    // gives -0.5 and fills half the height.
                    const double g1 = power > 0.0f ? std::max(-1.0, std::log10(double(power)) / 12.0) : -1.0;
                    const double y0 = (top + height) - (g1 + 1.0) * height;
                    t.drawVerticalLine(int(x), float(y0), float(top + height));
                }
                else if (peak > 0.0f)
                    t.drawVerticalLine(int(x), float(mid - hi * s), float(mid - lo * s + 1));
            }
        }
        g.drawImageAt(traceLayer, 0, 0);

        if (d > 0 && d < width - 1)
        {
            g.setFont(GetWidgetFont().withHeight(1.1f * textScale * float(getWidgetFontSize())));
            float seconds = 0.0f;
            int previousEnd = std::numeric_limits<int>::min();
            for (int k = 1; k * d < width - 1; ++k)
            {
                seconds += 0.1f;
                const int x = left + k * d;
                g.setColour(juce::Colours::white.withAlpha(juce::uint8(64)));
                g.drawVerticalLine(x, float(top + 1), float(top + height - 1));
                // Labels are 20 pixels wide, and one that would overlap the last is skipped while
                // its line stays. With 8 columns per 0.1 s the labels read 0.1, 0.4, 0.7.
                if (x - 10 < previousEnd)
                    continue;
                g.setColour(GetTextColor());
                const juce::Rectangle<int> box(x - 10, top + height, 20, GetDrawingBounds().getBottom() - (top + height));
                g.drawText(juce::String::formatted("%.1f", double(seconds)), box, juce::Justification::centred, false);
                previousEnd = x + 10;
            }
        }
    }
    // Done even when the trace was skipped, or the worker would keep waiting. The flag is cleared
    // before the signal because the worker tests it again on waking.
    repaintPending = false;
    paintFinished.signal();
}

void ZvImpulseDisplayWidget::SetDefaultValue(double value, unsigned int slot)
{
    if (slot < kSlots)
        defaults[slot] = value;
}
// A new bound applies from the next SetParameterValue; the current value is not clamped again
// here.
void ZvImpulseDisplayWidget::SetMinValue(double value, unsigned int slot)
{
    if (slot < kSlots)
        minimum[slot] = value;
}
void ZvImpulseDisplayWidget::SetMaxValue(double value, unsigned int slot)
{
    if (slot < kSlots)
        maximum[slot] = value;
}
// Slots from 10 up read as 0.
double ZvImpulseDisplayWidget::GetDefaultValue(unsigned int slot) { return slot < kSlots ? defaults[slot] : 0.0; }
double ZvImpulseDisplayWidget::GetMinValue(unsigned int slot) { return slot < kSlots ? minimum[slot] : 0.0; }
double ZvImpulseDisplayWidget::GetMaxValue(unsigned int slot) { return slot < kSlots ? maximum[slot] : 0.0; }
double ZvImpulseDisplayWidget::GetDisplayedValue(unsigned int slot) { return slot < kSlots ? current[slot] : 0.0; }
