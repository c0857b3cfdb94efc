/*
 * Shows the image whose index follows the normalised position kept by the base class.
 * SetWidgetBounds sets both the component size and the hit area, which hitTest and the state
 * overlay then use; paint loads each image on first use. A press reaches mouseDrag through the
 * base mouseDown, which sets the drag anchor first. Slot 0 goes through the base value path, while
 * slot 1 is mirrored here in stateOn.
 */
#include "widgets/controls/ZvMultiFrameControl.h"

#include "widgets/base/ZvClock.h"
#include "widgets/resources/ZvResources.h"

#include <cmath>

ZvMultiFrameControl::ZvMultiFrameControl(const ZvMultiFrameSet* set) : frameSet(set)
{
    SetSlotCount(2);
    SetWheelAxes(false, true);
    // Sized once here, while CurrentFrame reads the count from the set, so the count must not grow
    // during the control's life.
    frames.resize(static_cast<size_t>(frameCount()));
    framesLoaded.resize(frames.size(), false);
}

int ZvMultiFrameControl::frameCount() const { return frameSet != nullptr ? std::max(0, frameSet->frameCount) : 0; }

void ZvMultiFrameControl::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (slot == 1)
    {
        const bool on = value != 0.0;
        if (on != stateOn)
        {
            stateOn = on;
            repaint();
        }
    }
    ZvParameterControlWidget::SetParameterValue(slot, value, notify);
}

void ZvMultiFrameControl::SetWidgetBounds(int x, int y, int w, int h)
{
    if (frameSet == nullptr || frameSet->designWidth <= 0 || frameSet->designHeight <= 0)
    {
        ZvParameterControlWidget::SetWidgetBounds(x, y, w, h);
        return;
    }
    // One scale taken from the width keeps the aspect ratio, and the anchor keeps its relative
    // height in the given box. A 100 by 50 design anchored at (50, 25) and given 200 by 200
    // becomes 200 by 100, moved down by 50.
    const double dw = frameSet->designWidth, dh = frameSet->designHeight;
    const double ax = frameSet->anchorX, ay = frameSet->anchorY;
    const double l = w / dw;
    setBounds(static_cast<int>(x + ax * w / dw - ax * l), static_cast<int>(y + ay * h / dh - ay * l),
              static_cast<int>(dw * l), static_cast<int>(dh * l));
    const double hw = frameSet->hitWidth * l, hh = frameSet->hitHeight * l;
    hitArea = {static_cast<int>(ax * l - hw * 0.5), static_cast<int>(ay * l - hh * 0.5), static_cast<int>(hw),
               static_cast<int>(hh)};
}

bool ZvMultiFrameControl::hitTest(int x, int y) { return hitArea.contains(x, y); }

int ZvMultiFrameControl::CurrentFrame() const
{
    const int count = frameCount();
    if (count == 0)
        return -1;
    // Five frames at position 0.5 give round(4 * 0.5), which is frame 2.
    const int frame = static_cast<int>(std::roundf(static_cast<float>(count - 1) * GetPosition()));
    return std::clamp(frame, 0, count - 1);
}

void ZvMultiFrameControl::paint(juce::Graphics& g)
{
    const int frame = CurrentFrame();
    if (frame < 0)
        return;
    const bool dimmed = GetParameterID(1) != kUnbound && stateOn;
    const auto index = static_cast<size_t>(frame);
    if (!framesLoaded[index])
    {
        // Marked before loading, so an image that fails to load is not tried again on each
        // repaint.
        framesLoaded[index] = true;
        if (index < frameSet->imageNames.size())
            frames[index] = loadResourceImage(frameSet->imageNames[index]);
    }
    if (dimmed)
        g.beginTransparencyLayer(0.25f);
    if (frames[index].isValid())
        g.drawImage(frames[index], getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    if (GetParameterStateFlag(0))
    {
        g.setColour(stateColour(GetParameterStateValue(0)).withAlpha(0.25f));
        g.fillRect(hitArea);
    }
    if (dimmed)
        g.endTransparencyLayer();
}

void ZvMultiFrameControl::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled() || !dragging)
        return;
    if (frameCount() == 2)
    {
        // A two-frame switch flips on the press itself and closes the touch here; clearing
        // dragging keeps mouseUp from ending it twice.
        SetPosition(dragStartPosition == 0.0f ? 1.0 : 0.0, true);
        EndTouch(0);
        dragging = false;
        return;
    }
    ReanchorIfFineChanged(e);
    SetPosition(dragStartPosition + static_cast<float>(GetDragDistance(e)) * (fine ? 0.001f : 0.004f), true);
}

void ZvMultiFrameControl::mouseDoubleClick(const juce::MouseEvent&)
{
    if (GetParameterID(1) == kUnbound)
        return;
    BeginTouch(1);
    SetParameterValue(1, stateOn ? 0.0 : 1.0, true);
    EndTouch(1);
}

void ZvMultiFrameControl::SetDisplayStep(double newStep)
{
    step = newStep;
    ZvParameterControlWidget::SetDisplayStep(newStep);
}

void ZvMultiFrameControl::NudgePosition(float delta, bool smooth, bool inertial)
{
    if (step != 1.0)
    {
        ZvParameterControlWidget::NudgePosition(delta, smooth, inertial);
        return;
    }
    // Discrete frames: one frame per wheel step, at most one step per 100 ms.
    const int count = frameCount();
    if (inertial || delta == 0.0f || count < 2)
        return;
    const double now = ZvClock::nowMs();
    if (now - lastWheelStep < 100.0)
        return;
    // With 5 frames one step moves the position by 0.25; SetPosition clamps at the ends.
    const double frameStep = 1.0 / (count - 1);
    SetPosition(GetPosition() + (delta > 0.0f ? frameStep : -frameStep), true);
    lastWheelStep = now;
}
