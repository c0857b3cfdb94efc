/*
 * Draws the header buttons and carries out their presses on a linked preset menu. The compare
 * button swaps the plug-in between the stored preset and a captured copy of the edited state,
 * while the cycle buttons pick a neighbouring preset. Both hold the menu through a safe pointer,
 * so a deleted menu turns a press into a no-op.
 */
#include "widgets/header/ZvHeaderBarButtons.h"

#include "widgets/header/ZvPresetPopupMenuWidget.h"

#include "core/framework/IZvParameterController.h"

ZvHeaderBarButtonWidget::ZvHeaderBarButtonWidget()
{
    SetStateCount(2);
}

ZvHeaderBarButtonWidget::~ZvHeaderBarButtonWidget() = default;

void ZvHeaderBarButtonWidget::SetLit(bool on)
{
    if (on == lit)
        return;
    lit = on;
    repaint();
}

void ZvHeaderBarButtonWidget::paintFace(juce::Graphics& g, bool litNow, bool pressedNow)
{
    ZvHeaderBarWidget::drawFace(g, getLocalBounds(), litNow ? onColour : offColour, pressedNow);
}

// A disabled label is translucent black whatever the state; otherwise white marks state 1.
void ZvHeaderBarButtonWidget::paintLabel(juce::Graphics& g)
{
    const auto colour = !isEnabled() ? juce::Colours::black.withAlpha(0.3f)
                                     : (state == 1 ? juce::Colours::white : juce::Colours::black);
    ZvHeaderBarWidget::drawLabel(g, getLocalBounds(), getName(), colour);
}

void ZvHeaderBarButtonWidget::paint(juce::Graphics& g)
{
    paintFace(g, lit, state == 1);
    paintLabel(g);
}

// --- Compare -------------------------------------------------------------------------------------------------

ZvHeaderBarCompareButton::~ZvHeaderBarCompareButton() = default;

void ZvHeaderBarCompareButton::SetPresetMenu(ZvPresetPopupMenuWidget* menu) { presetMenu = menu; }

// The pointer is stored as a plain Component, so the cast recovers the menu type; it gives null
// when no menu is linked or the menu is gone.
ZvPresetPopupMenuWidget* ZvHeaderBarCompareButton::GetPresetMenu() const
{
    return dynamic_cast<ZvPresetPopupMenuWidget*>(presetMenu.getComponent());
}

void ZvHeaderBarCompareButton::paint(juce::Graphics& g)
{
    // Being enabled lights this face; the flag of SetLit is not used here.
    paintFace(g, isEnabled(), isEnabled() && state == 1);
    paintLabel(g);
}

void ZvHeaderBarCompareButton::Pressed()
{
    auto* menu = GetPresetMenu();
    auto* controller = menu != nullptr ? menu->GetParameterController() : nullptr;
    if (menu == nullptr)
        return;
    // The state has already changed when this runs, so it tells which mode is wanted; a menu
    // already in that mode is left alone.
    const bool on = state == 1;
    if (on == menu->IsComparing())
        return;
    // Brackets the restore calls, so each way out from here has to clear it again.
    menu->SetApplying(true);
    if (on)
    {
        // Comparing needs both the stored preset and the edited state to come back to.
        if (controller == nullptr || menu->GetCurrentPreset() == nullptr || !menu->CaptureCompareRecord())
        {
            menu->SetApplying(false);
            state = 0;
            repaint();
            return;
        }
        // Must follow the capture in the condition above, which would otherwise record the stored
        // preset instead of the edits.
        controller->restorePreset(*menu->GetCurrentPreset());
    }
    else if (controller != nullptr && menu->GetCompareRecord() != nullptr)
        controller->restorePreset(*menu->GetCompareRecord());
    menu->SetApplying(false);
    menu->SetComparing(on);
    menu->repaint();
}

// --- Previous / next -----------------------------------------------------------------------------------------

ZvPresetCycleButtonWidget::ZvPresetCycleButtonWidget() { SetRevertOnRelease(true); }

ZvPresetCycleButtonWidget::~ZvPresetCycleButtonWidget() = default;

void ZvPresetCycleButtonWidget::SetPresetMenu(ZvPresetPopupMenuWidget* menu) { presetMenu = menu; }

void ZvPresetCycleButtonWidget::Pressed()
{
    auto* menu = dynamic_cast<ZvPresetPopupMenuWidget*>(presetMenu.getComponent());
    if (menu == nullptr)
        return;
    auto& manager = menu->GetPresetManager();
    // With no current preset, both directions start at the first one, after a rescan if the list
    // is empty. Otherwise the ends wrap: of 5 presets, next from 4 gives 0 and previous from 0
    // gives 4.
    int next = 0;
    if (menu->GetPosition() < 0)
    {
        if (manager.getNumPresets() == 0)
            manager.rescan();
    }
    else
    {
        const int count = manager.getNumPresets();
        next = menu->GetPosition() + (direction == 1 ? 1 : -1);
        if (next < 0)
            next = count - 1;
        else if (next >= count)
            next = 0;
    }
    menu->selectPreset(next, true);
}

void ZvPresetCycleButtonWidget::paint(juce::Graphics& g)
{
    paintFace(g, lit, state != 0);
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float u = H / 22.0f, cx = W / 2.0f, cy = H / 2.0f;
    const float s = direction == 1 ? 1.0f : -1.0f;
    juce::Path p;
    // Sized from the height alone: at height 22 the arrow is 8 x 8, and s mirrors it for previous.
    p.addTriangle(cx - s * 4.0f * u, cy - 4.0f * u, cx - s * 4.0f * u, cy + 4.0f * u, cx + s * 4.0f * u, cy);
    g.setColour(juce::Colours::black);
    g.fillPath(p);
}
