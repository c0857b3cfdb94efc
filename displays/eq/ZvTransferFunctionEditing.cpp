// Mouse, scroll-wheel and key editing of the EQ display. Every change goes through SetParameterValue with
// notify true inside BeginTouch / EndTouch gestures.

#include "displays/eq/ZvTransferFunctionWidget.h"

#include "displays/eq/ZvEqPixels.h"

#include "widgets/base/ZvWidgetSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns mouse, wheel and key input into parameter writes. mouseDown snapshots every band, picks a
// handle and settles on a drag mode or a one-shot action; mouseDrag derives new values from the
// snapshots and the total pointer offset, so rounding does not build up; mouseUp writes the final
// values and closes the gestures. Each band owns five slots from 5 * b: enabled, gain in dB,
// frequency, bandwidth and type. In FIR mode the first is the frequency and the second the
// bandwidth. Modifiers are read afresh on each event, so a drag can change its meaning midway.
bool eitherCase(bool (*down)(int), char letter)
{
    return down(letter) || down(letter + ('a' - 'A'));
}
} // namespace

ZvTransferFunctionWidget::Modifiers ZvTransferFunctionWidget::modifiersOf(const juce::MouseEvent& e) const
{
    Modifiers m;
    // Held letters stand in for the modifier keys: Z for ctrl, X for alt and V for shift. C has no
    // such counterpart and is kept as its own flag.
    m.ctrl = e.mods.isCtrlDown() || eitherCase(&keyDown, 'Z');
    m.alt = e.mods.isAltDown() || eitherCase(&keyDown, 'X');
    m.shift = e.mods.isShiftDown() || eitherCase(&keyDown, 'V');
    m.c = eitherCase(&keyDown, 'C');
    return m;
}

std::pair<double, double> ZvTransferFunctionWidget::pixelToFrequencyAndGain(juce::Point<int> p) const
{
    // The frequency stays between 1 Hz and 0.45 of the sample rate, 19845 Hz at 44100, so later
    // logarithms and divisions get a positive value.
    const double f = std::clamp(sampleRate * plotter.pixelToX(p.x), 1.0, 0.45 * sampleRate);
    // The added 1 cancels the pixel that updateBandHandles subtracts from band.y. FIR mode reports
    // unity whatever the height.
    const double g = firMode ? 1.0 : std::clamp(plotter.pixelToY(p.y + 1), minGain, maxGain);
    return {f, g};
}

bool ZvTransferFunctionWidget::hitTestBand(const juce::MouseEvent& e, int b)
{
    // Set even when the test misses, so grabbedBand is meaningful only after a true result.
    grabbedBand = b;
    const auto& band = bands[static_cast<size_t>(b)];
    const auto mouse = e.getPosition();
    const auto distance = [mouse](int x, int y) {
        return static_cast<int>(std::hypot(static_cast<double>(mouse.x - x), static_cast<double>(mouse.y - y)));
    };
    if (distance(band.x, band.y) < 10)
    {
        dragMode = DragMode::centre;
        // Pressing a band that is already selected keeps the whole selection, so the group can be
        // dragged together.
        if (!isBandSelected(b) && !modifiersOf(e).shift)
            deselectAllBands();
        selectBand(b);
        setBandSelected(b, true);
        dragging = true;
        return true;
    }
    // Edge handles react only on a band that was selected before this press.
    if (!showBandwidthHandles || !isBandSelected(b))
        return false;
    if (distance(band.upperX, band.upperY) < 7)
    {
        // Keeps the distance between pointer and handle, so the edge does not jump to the pointer
        // on the first move. If both edges are in reach, the upper one wins.
        grabOffset = juce::Point<int>(band.upperX, band.upperY) - mouse;
        dragMode = DragMode::upperEdge;
    }
    else if (distance(band.lowerX, band.lowerY) < 7)
    {
        grabOffset = juce::Point<int>(band.lowerX, band.lowerY) - mouse;
        dragMode = DragMode::lowerEdge;
    }
    else
        return false;
    selectBand(b);
    setBandSelected(b, true);
    dragging = true;
    return true;
}

void ZvTransferFunctionWidget::mouseDown(const juce::MouseEvent& e)
{
    dragging = false;
    mouseDownFlag = true;
    bandwidthDragState = false;
    const auto down = e.getMouseDownPosition();
    const bool popup = e.mods.isPopupMenu();
    if (popup && showLogoButton && logoArea.contains(down))
    {
        showAnalyzerMenu();
        // Clearing the flag keeps the release of this click from also toggling the analyser in
        // mouseUp.
        mouseDownFlag = false;
        return;
    }
    const Modifiers m = modifiersOf(e);
    const int editable = firMode ? std::min(bandCount, 1) : bandCount;
    reference = down;
    // Every band is recorded, not just the grabbed one, because a drag moves the whole selection.
    // startGain is linear, while lastGainDb is in dB.
    for (int i = 0; i < bandCount; ++i)
    {
        const auto& f = fields(i);
        const auto k = static_cast<size_t>(i);
        startFrequency[k] = f.frequency;
        startGain[k] = f.gain;
        // An unmoved click writes back exactly what the band holds.
        lastGainDb[k] = values[5 * k + 1];
        currentBandwidth[k] = values[5 * k + 3];
    }

    bool grabbed = false;
    // The first selected band is tried before the others, so its handles win where bands overlap.
    // The break ends this pass whether it hit or not; the next loop then tries all bands in order.
    for (int b = 0; b < editable && !grabbed; ++b)
        if (isBandSelected(b))
        {
            grabbed = hitTestBand(e, b);
            break;
        }
    for (int b = 0; b < editable && !grabbed; ++b)
        grabbed = hitTestBand(e, b);

    bool unhidden = false;
    // The hide chord on an empty spot brings back the lowest-numbered hidden band, placed under
    // the pointer with type 0 and bandwidth 1, and the press continues as a drag of that band.
    if (!grabbed && visibleBound && m.hideChord())
    {
        int b = -1;
        for (int i = 0; i < std::min(editable, kHideableBands) && b < 0; ++i)
            if (isBandHidden(i))
                b = i;
        if (b >= 0)
        {
            deselectAllBands();
            dragMode = DragMode::centre;
            grabbedBand = b;
            selectBand(b);
            setBandSelected(b, true);
            dragging = true;
            mHiddenBandFlags &= ~(1u << b);
            writeHiddenBands();
            auto& band = bands[static_cast<size_t>(b)];
            band.x = down.x;
            band.y = down.y;
            const auto [f, g] = pixelToFrequencyAndGain(down);
            const auto base = static_cast<unsigned>(5 * b);
            SetParameterValue(base, 1.0, true);
            SetParameterValue(base + 4, 0.0, true);
            SetParameterValue(base + 3, 1.0, true);
            SetParameterValue(base + 2, f, true);
            SetParameterValue(base + 1, 20.0 * std::log10(g), true);
            // mouseUp writes lastGainDb back, so it must take the new gain here or the release
            // would restore the one recorded before the band reappeared.
            lastGainDb[static_cast<size_t>(b)] = values[base + 1];
            currentBandwidth[static_cast<size_t>(b)] = values[base + 3];
            grabbed = unhidden = true;
        }
    }

    const int b = grabbedBand;
    const auto base = static_cast<unsigned>(5 * b);
    if (!grabbed)
    {
        if (popup && showLogoButton)
            showDisplayOptionsMenu();
        else
        {
            dragMode = DragMode::lasso;
            lassoOrigin = down;
            lasso = {down.x, down.y, 0, 0};
            // With shift held the lasso adds to the present selection instead of starting anew.
            if (!m.shift)
                deselectAllBands();
        }
    }
    else
    {
        // Taken after the hit test, so a band that has just been brought back is recorded with its
        // new type and bandwidth.
        for (int i = 0; i < bandCount; ++i)
        {
            const auto k = static_cast<size_t>(i);
            startBandwidth[k] = currentBandwidth[k] = fields(i).bandwidth;
            startType[k] = fields(i).kind;
        }
        // The gesture opened on this slot is closed on the same one by mouseUp, which repeats the
        // choice from firMode.
        const unsigned bandwidthSlot = firMode ? base + 1 : base + 3;
        if (dragMode == DragMode::upperEdge || dragMode == DragMode::lowerEdge)
            BeginTouch(bandwidthSlot);
        else
        {
            for (int i = 0; i < bandCount; ++i)
                startPosition[static_cast<size_t>(i)] = {bands[static_cast<size_t>(i)].x,
                                                         bands[static_cast<size_t>(i)].y};
            // The modifier tests run from here in order, and the first match decides. A band just
            // brought back is excluded, since the same chord would hide it again at once.
            if (!unhidden && visibleBound && m.hideChord() && b < kHideableBands)
            {
                mHiddenBandFlags ^= 1u << b;
                if ((mHiddenBandFlags & (1u << b)) != 0)
                {
                    BeginTouch(base);
                    SetParameterValue(base, 0.0, true);
                    EndTouch(base);
                    setBandSelected(b, false);
                    // Parks the handle out of reach: even from the corner (0, 0) it is about 14
                    // pixels away, and a hit needs less than 10.
                    bands[static_cast<size_t>(b)].x = bands[static_cast<size_t>(b)].y = -10;
                    if (wheelBand != -1)
                    {
                        boostSweep = frequencyLock = bandwidthDrag = false;
                        wheelBand = -1;
                        wheelFadeOut();
                    }
                }
                writeHiddenBands();
                // One-shot actions end the drag here, so later moves edit nothing and mouseUp
                // closes no gesture that was never opened.
                dragging = false;
            }
            else if (m.alt && !m.c)
            {
                BeginTouch(bandwidthSlot);
                dragMode = DragMode::width;
            }
            else if (!unhidden && m.c && m.alt)
            {
                if (!firMode)
                {
                    BeginTouch(base + 4);
                    // Steps through types 0 to 5 and wraps, so 5 is followed by 0.
                    SetParameterValue(base + 4, (fields(b).kind + 1) % 6, true);
                    EndTouch(base + 4);
                }
                dragging = false;
            }
            else if (m.ctrl && m.shift)
            {
                if (!firMode)
                {
                    BeginTouch(base + 4);
                    // Type 7 lies outside that cycle; this chord switches between it and 0.
                    SetParameterValue(base + 4, fields(b).kind == 7 ? 0.0 : 7.0, true);
                    EndTouch(base + 4);
                }
                dragging = false;
            }
            else if ((m.c && !m.alt) || e.getNumberOfClicks() == 2)
            {
                if (!firMode)
                {
                    BeginTouch(base);
                    SetParameterValue(base, fields(b).enabled == 0 ? 1.0 : 0.0, true);
                    EndTouch(base);
                }
                dragging = false;
            }
            else
            {
                const auto& band = bands[static_cast<size_t>(b)];
                grabOffset = juce::Point<int>(band.x, band.y) - e.getPosition();
                startFrequency[static_cast<size_t>(b)] = fields(b).frequency;
                startGain[static_cast<size_t>(b)] = fields(b).gain;
                // Starting from the present shift state keeps the first drag event from seeing a
                // change and re-anchoring.
                frequencyLockState = m.shift;
                if (!firMode)
                {
                    for (int i = 0; i < bandCount; ++i)
                        if (isBandSelected(i))
                        {
                            // A plain drag may write these three slots on each selected band, so
                            // all are opened now and closed together in mouseUp.
                            BeginTouch(static_cast<unsigned>(5 * i));
                            BeginTouch(static_cast<unsigned>(5 * i + 1));
                            BeginTouch(static_cast<unsigned>(5 * i + 2));
                        }
                }
                else
                    BeginTouch(base);
            }
        }
    }
    // Repeats mouseDrag about every 33 ms even with the pointer still, so pressing or releasing a
    // modifier takes effect without a move.
    if (dragging)
        beginDragAutoRepeat(33);
    if (!AreUpdatesDeferred())
        markCurvesDirty();
}

void ZvTransferFunctionWidget::mouseDrag(const juce::MouseEvent& e)
{
    lastMouse = e.getPosition();
    if (!dragging)
    {
        if (dragMode == DragMode::lasso)
            updateLassoSelection(e);
        return;
    }
    const Modifiers m = modifiersOf(e);
    const int b = grabbedBand;
    const auto bk = static_cast<size_t>(b);
    const auto base = static_cast<unsigned>(5 * b);
    const bool modelMode = isModelOn();
    // Moving a disabled band switches it on when that option is set; FIR mode is left out because
    // its first slot is the frequency.
    if (autoEnableBands() && fields(b).enabled == 0 && !firMode)
        SetParameterValue(base, 1.0, true);

    const auto pos = e.getPosition();
    if (m.shift != frequencyLockState)
    {
        // Only x is re-anchored, so the vertical drag carries on. Without this, releasing shift
        // after 50 pixels of sideways movement would make the band jump by those 50 pixels.
        reference.x = pos.x;
        for (int i = 0; i < bandCount; ++i)
        {
            const auto k = static_cast<size_t>(i);
            startFrequency[k] = fields(i).frequency;
            startGain[k] = fields(i).gain;
            startPosition[k].x = bands[k].x;
        }
        frequencyLockState = m.shift;
        wheelSetLights(sweepActive || boostSweep, frequencyLockState || frequencyLock,
                       bandwidthDragState || bandwidthDrag);
    }
    const bool bandwidthNow = m.alt && !m.ctrl && !m.c;
    if (bandwidthNow != bandwidthDragState)
    {
        // Switching between moving and width editing restarts both axes, so the distance already
        // covered does not count twice.
        reference = pos;
        for (int i = 0; i < bandCount; ++i)
        {
            const auto k = static_cast<size_t>(i);
            startBandwidth[k] = currentBandwidth[k] = fields(i).bandwidth;
            startPosition[k] = {bands[k].x, bands[k].y};
            // Width mode opened its gesture in mouseDown, so only centre drags open and close
            // bandwidth gestures here.
            if (dragMode == DragMode::centre && isBandSelected(i))
            {
                if (bandwidthNow)
                    BeginTouch(static_cast<unsigned>(5 * i + 3));
                else
                    EndTouch(static_cast<unsigned>(5 * i + 3));
            }
        }
        bandwidthDragState = bandwidthNow;
        wheelSetLights(sweepActive || boostSweep, frequencyLockState || frequencyLock,
                       bandwidthDragState || bandwidthDrag);
    }
    const int dx = pos.x - reference.x;
    const int dy = pos.y - reference.y;
    // Right and up widen the band: 30 pixels right and 20 up add 0.5. Model mode stores the
    // reciprocal, so its step is negative to keep the same feel.
    const double widthStep = modelMode ? -0.01 : 0.01;

    switch (dragMode)
    {
    case DragMode::centre:
        if (firMode)
        {
            const auto point = startPosition[bk] + e.getOffsetFromDragStart();
            SetParameterValue(base, pixelToFrequencyAndGain(point).first, true);
        }
        else if (bandwidthDragState || bandwidthDrag)
        {
            for (int i = 0; i < bandCount; ++i)
                if (isBandSelected(i))
                {
                    const auto k = static_cast<size_t>(i);
                    const float w = static_cast<float>(startBandwidth[k] + (dx - dy) * widthStep);
                    // Kept so that mouseUp writes the very value last sent, already narrowed to
                    // float.
                    currentBandwidth[k] = w;
                    SetParameterValue(static_cast<unsigned>(5 * i + 3), w, true);
                }
        }
        else
        {
            for (int i = 0; i < bandCount; ++i)
            {
                if (!isBandSelected(i))
                    continue;
                const auto k = static_cast<size_t>(i);
                const auto s = static_cast<unsigned>(5 * i);
                // Every selected band moves from its own start by the same offset, so the handles
                // keep their spacing until a limit is reached.
                const auto [f, g] = pixelToFrequencyAndGain(startPosition[k] + juce::Point<int>(dx, dy));
                // Tracked even while a sweep overrides the gain, so leaving the sweep lands on the
                // gain under the pointer.
                lastGainDb[k] = 20.0 * std::log10(g);
                SetParameterValue(s + 2, m.shift || frequencyLock ? startFrequency[k] : f, true);
                // A sweep is a temporary boost: 20 dB, bandwidth 0.1 and a fixed type, written
                // once on entry. The real settings stay in lastGainDb, currentBandwidth and
                // startType and are written back when the sweep ends or the button is released.
                const bool sweepWanted = !modelMode && (boostSweep || (m.ctrl && !m.alt && !m.c));
                if (sweepWanted)
                {
                    if (!sweepActive)
                    {
                        SetParameterValue(s + 1, 20.0, true);
                        SetParameterValue(s + 3, 0.1, true);
                        SetParameterValue(s + 4, analogBound ? 7.0 : 0.0, true);
                        sweepActive = true;
                        wheelSetLights(true, frequencyLockState || frequencyLock, bandwidthDragState || bandwidthDrag);
                    }
                }
                else
                {
                    SetParameterValue(s + 1, lastGainDb[k], true);
                    if (sweepActive)
                    {
                        SetParameterValue(s + 4, startType[k], true);
                        SetParameterValue(s + 3, currentBandwidth[k], true);
                        sweepActive = false;
                        wheelSetLights(boostSweep, frequencyLockState || frequencyLock,
                                       bandwidthDragState || bandwidthDrag);
                    }
                }
            }
        }
        break;
    case DragMode::upperEdge:
    case DragMode::lowerEdge:
    {
        const double f = sampleRate * plotter.pixelToX(pos.x + grabOffset.x);
        // Distance from the centre in octaves: with the centre at 1000 Hz, an upper edge at 2000
        // gives 1, and a lower edge at 500 gives -1, which is negated.
        double w = std::log2(f / fields(b).frequency);
        if (dragMode == DragMode::lowerEdge)
            w = -w;
        // A NaN is handled apart because clamp would pass it through. The lower limit also bounds
        // the reciprocal in model mode at 100.
        w = std::isnan(w) ? 0.01 : std::clamp(w, 0.01, 10.0);
        SetParameterValue(firMode ? base + 1 : base + 3, modelMode ? 1.0 / w : w, true);
        break;
    }
    case DragMode::width:
        // Unlike alt pressed during a centre drag, this mode changes only the grabbed band.
        if (firMode)
            SetParameterValue(base + 1, startBandwidth[bk] + (dx - dy) * 0.01, true);
        else
            SetParameterValue(base + 3, static_cast<float>(startBandwidth[bk] + (dx - dy) * widthStep), true);
        break;
    case DragMode::lasso: updateLassoSelection(e); break;
    case DragMode::idle: break;
    }
}

void ZvTransferFunctionWidget::updateLassoSelection(const juce::MouseEvent& e)
{
    const bool additive = modifiersOf(e).shift;
    const auto p = e.getPosition();
    // Taking minimum and absolute difference gives a valid rectangle whichever way the pointer is
    // dragged.
    lasso = {std::min(lassoOrigin.x, p.x), std::min(lassoOrigin.y, p.y), std::abs(p.x - lassoOrigin.x),
             std::abs(p.y - lassoOrigin.y)};
    const int editable = firMode ? std::min(bandCount, 1) : bandCount;
    bool changed = false;
    for (int b = 0; b < editable; ++b)
    {
        const auto& band = bands[static_cast<size_t>(b)];
        const bool inside = band.x >= lasso.getX() && band.x < lasso.getRight() && band.y >= lasso.getY() &&
                            band.y < lasso.getBottom();
        // Without shift the selection is worked out anew on each move, so a band the lasso leaves
        // is dropped. With shift it can only grow. Hidden bands are not caught.
        const bool on = (additive && isBandSelected(b)) || (inside && !isBandHidden(b));
        // Must compare before the next line overwrites the old state.
        changed = changed || on != isBandSelected(b);
        setBandSelected(b, on);
    }
    if (changed && AreUpdatesDeferred())
        return;
    if (changed)
        curveLayerDirty = true;
    ParameterStateChanged();
}

void ZvTransferFunctionWidget::mouseUp(const juce::MouseEvent& e)
{
    if (dragging)
    {
        const int b = grabbedBand;
        const auto base = static_cast<unsigned>(5 * b);
        switch (dragMode)
        {
        case DragMode::centre:
            if (firMode)
                EndTouch(base);
            else
            {
                for (int i = 0; i < bandCount; ++i)
                    if (isBandSelected(i))
                    {
                        const auto k = static_cast<size_t>(i);
                        const auto s = static_cast<unsigned>(5 * i);
                        // These final writes also undo a sweep that is still active at release.
                        // They come in a loop of their own, so all bands hold their final values
                        // before any gesture closes.
                        SetParameterValue(s + 1, lastGainDb[k], true);
                        SetParameterValue(s + 3, currentBandwidth[k], true);
                        SetParameterValue(s + 4, startType[k], true);
                    }
                for (int i = 0; i < bandCount; ++i)
                    if (isBandSelected(i))
                    {
                        const auto s = static_cast<unsigned>(5 * i);
                        EndTouch(s + 2);
                        EndTouch(s + 1);
                        EndTouch(s);
                        // Sends an empty gesture for the same three slots with editor routing off.
                        // The routing must be switched back on before the next band's gestures
                        // end.
                        SetGesturesThroughEditor(false);
                        for (unsigned slot : {s + 2, s + 1, s})
                        {
                            BeginTouch(slot);
                            EndTouch(slot);
                        }
                        SetGesturesThroughEditor(true);
                    }
                // The bandwidth gestures opened by pressing alt during the drag are still open
                // only if alt was held to the end.
                if (bandwidthDragState)
                    for (int i = 0; i < bandCount; ++i)
                        if (isBandSelected(i))
                            EndTouch(static_cast<unsigned>(5 * i + 3));
            }
            break;
        case DragMode::upperEdge:
        case DragMode::lowerEdge:
        case DragMode::width: EndTouch(firMode ? base + 1 : base + 3); break;
        default: break;
        }
        // Key-driven states end with the drag, so the lights return to the wheel's own switches.
        wheelSetLights(boostSweep, frequencyLock, bandwidthDrag);
        sweepActive = false;
    }
    // With a band grabbed, only a click without movement counts as pressing the logo, so a handle
    // dragged onto it does not toggle the analyser.
    if (mouseDownFlag && showLogoButton && (!dragging || !e.mouseWasDraggedSinceMouseDown()) &&
        logoArea.contains(e.getPosition()))
    {
        dragging = false;
        dragMode = DragMode::idle;
        setAnalyzerOn(!analyzerOn);
        return;
    }
    dragging = false;
    dragMode = DragMode::idle;
    repaint();
}

void ZvTransferFunctionWidget::mouseEnter(const juce::MouseEvent& e)
{
    ZvWidget::mouseEnter(e);
    mouseInside = true;
    if (liveReadout)
    {
        repaint();
        lastMouse = e.getPosition();
    }
}

void ZvTransferFunctionWidget::mouseExit(const juce::MouseEvent&)
{
    // The repaint below then removes the readout, since paint draws it only while the pointer is
    // inside.
    mouseInside = false;
    if (liveReadout)
        repaint();
}

void ZvTransferFunctionWidget::mouseMove(const juce::MouseEvent& e)
{
    ZvWidget::mouseMove(e);
    // Repeated events at the same spot cause no repaint.
    if (liveReadout && e.getPosition() != lastMouse)
    {
        repaint();
        lastMouse = e.getPosition();
    }
}

void ZvTransferFunctionWidget::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Both axes are added because some systems turn a wheel turn with shift held into horizontal
    // scrolling, and shift selects the gain here.
    const double delta = static_cast<double>(wheel.deltaY + wheel.deltaX) * (wheel.isReversed ? -1.0 : 1.0) *
                         ZvWidgetSettings::wheelDeltaScale();
    const Modifiers m = modifiersOf(e);
    const int editable = firMode ? std::min(bandCount, 1) : bandCount;
    for (int i = 0; i < editable; ++i)
    {
        if (!isBandSelected(i))
            continue;
        const auto s = static_cast<unsigned>(5 * i);
        unsigned slot = 0;
        double v = 0.0;
        if (m.ctrl)
        {
            slot = firMode ? s : s + 2;
            // Frequency changes in proportion, 5 percent per unit: 1000 Hz goes to 1050. Gain and
            // bandwidth below change by fixed amounts.
            v = values[slot] * (1.0 + 0.05 * delta);
        }
        else if (m.shift)
        {
            slot = firMode ? s + 2 : s + 1;
            v = values[slot] + 0.1 * delta;
        }
        else if (!requireModForBandwidthWheel() || m.alt)
        {
            slot = firMode ? s + 1 : s + 3;
            v = values[slot] + delta;
        }
        else
            continue;
        // The wheel has no release event to close a gesture, so the touch goes through this
        // helper, ahead of the write.
        touchForWheel(slot);
        SetParameterValue(slot, v, true);
    }
}

namespace
{
bool isModifierLetter(int code)
{
    switch (code)
    {
    case 'C': case 'X': case 'Z': case 'V': case 'c': case 'x': case 'z': case 'v': return true;
    default: return false;
    }
}
} // namespace

// Claims the letters used as modifiers, so JUCE does not pass them on to parent components; other
// keys stay unhandled.
bool ZvTransferFunctionWidget::keyPressed(const juce::KeyPress& key) { return isModifierLetter(key.getKeyCode()); }

bool ZvTransferFunctionWidget::keyStateChanged(bool)
{
    // Reports the event as handled while one of the letters is still held, in either case.
    for (int code : {'z', 'x', 'c', 'v', 'Z', 'X', 'C', 'V'})
        if (keyDown(code))
            return true;
    return false;
}
