/*
 * Keeps one selected preset as a position, a display name and an owned record, and paints the name
 * with a mark when the live state differs from that record. A menu choice goes through menuChosen
 * to selectPreset, which for a list position has reloadCurrentPreset read the record and
 * setCurrentPreset take it over. Changing the record drops the compare record, since that belongs
 * to the earlier selection. paint also keeps the linked compare button up to date, so a repaint
 * has to follow a change of state.
 */
#include "widgets/header/ZvPresetPopupMenuWidget.h"

#include "widgets/header/ZvHeaderBarButtons.h"
#include "widgets/menus/ZvNativePopupMenuTarget.h"
#include "widgets/style/ZvUIStyle.h"

#include "core/framework/IZvParameterController.h"
#include "core/text/ZvTextUtilities.h"
#include "presets/ZvPresetFileOperations.h"

#include <cmath>

namespace
{
// These share the menu with preset items, whose ids are the position plus 1, so they have to stay
// clear of that range.
constexpr int kCurrentId = static_cast<int>(fourCC("curr"));
constexpr int kFactoryDefaultId = static_cast<int>(fourCC("facD"));

void fillTriangle(juce::Graphics& g, float x0, float y0, float x1, float y1, float x2, float y2)
{
    juce::Path p;
    p.addTriangle(x0, y0, x1, y1, x2, y2);
    g.fillPath(p);
}
} // namespace

void ensureUserPresetFolder(ZvGenericPresetManager& manager)
{
    ZvPresetFileOperations::createDirectory(manager.getUserRootPath());
}

ZvPresetPopupMenuWidget::ZvPresetPopupMenuWidget() { SetSlotCount(1); }

ZvPresetPopupMenuWidget::~ZvPresetPopupMenuWidget() = default;

void ZvPresetPopupMenuWidget::SetCompareButton(ZvHeaderBarCompareButton* button) { compareButton = button; }

ZvHeaderBarCompareButton* ZvPresetPopupMenuWidget::GetCompareButton() const
{
    return dynamic_cast<ZvHeaderBarCompareButton*>(compareButton.getComponent());
}

void ZvPresetPopupMenuWidget::setCurrentPreset(ZvGenericPreset* record)
{
    // Resetting to the pointer already held would delete the record and leave it dangling; the
    // return also keeps the compare record.
    if (record == current.get())
        return;
    current.reset(record);
    compare.reset();
    comparing = false;
}

// Ends only the comparing state and resets the button; the compare record stays until a caller
// drops it.
void ZvPresetPopupMenuWidget::EndComparing()
{
    comparing = false;
    if (auto* button = GetCompareButton())
        button->SetValue(0, 0, false);
}

bool ZvPresetPopupMenuWidget::CaptureCompareRecord()
{
    // Dropped first, so a capture that fails leaves no older record behind.
    compare.reset();
    if (auto* controller = GetParameterController())
        compare.reset(controller->capturePreset());
    return compare != nullptr;
}

void ZvPresetPopupMenuWidget::selectNone()
{
    displayName = "<select preset>";
    position = kNoPreset;
    setCurrentPreset(nullptr);
}

// A position outside the list changes neither name nor record, but comparing still ends and the
// widget repaints.
void ZvPresetPopupMenuWidget::selectPreset(int newPosition, bool apply)
{
    auto* controller = GetParameterController();
    if (newPosition == kNoPreset)
        selectNone();
    else if (newPosition == kFactoryDefault)
    {
        displayName = "Factory Default";
        if (apply && controller != nullptr)
            controller->setFactoryDefault();
        position = kFactoryDefault;
        setCurrentPreset(controller != nullptr ? controller->getFactoryDefaultPreset() : nullptr);
    }
    else if (newPosition >= 0 && newPosition < manager.getNumPresets())
    {
        // Set before the reload, which reads it. If the preset cannot be read, the reload puts
        // position and name back to none and leaves `current` null, so nothing is applied below.
        position = newPosition;
        displayName = juce::String::fromUTF8(manager.getPresetItem(newPosition)->getName().c_str());
        reloadCurrentPreset();
        if (apply && current != nullptr && controller != nullptr)
            controller->loadPreset(*current, true);
    }
    if (GetCompareButton() != nullptr)
        EndComparing();
    repaint();
}

void ZvPresetPopupMenuWidget::reloadCurrentPreset()
{
    auto* item = manager.getPresetItem(position);
    const ZvGenericPreset* loaded = item != nullptr ? item->getPreset() : nullptr;
    // A file that went away or is not a record selects nothing rather than an empty state.
    if (loaded == nullptr || item->getLoad() != ZvPresetItem::Load::complete)
    {
        selectNone();
        repaint();
        return;
    }
    auto* controller = GetParameterController();
    ZvGenericPreset* adapted = controller != nullptr ? controller->adaptPreset(*loaded) : nullptr;
    // Either way the menu owns a record separate from the manager's item; without an adapted one
    // it takes a plain copy.
    setCurrentPreset(adapted != nullptr ? adapted : new ZvGenericPreset(*loaded));
    if (controller != nullptr)
        controller->loadPreset(*current, false);
    repaint();
}

// Captures the whole state on each call, and paint calls it. Without a current record the answer
// is false, so an empty selection is not shown as modified.
bool ZvPresetPopupMenuWidget::IsModified()
{
    auto* controller = GetParameterController();
    if (current == nullptr || controller == nullptr)
        return false;
    const std::unique_ptr<ZvGenericPreset> capture(controller->capturePreset());
    return capture != nullptr && !current->equals(*capture, controller->getCompareExcludedIds());
}

void ZvPresetPopupMenuWidget::mouseDown(const juce::MouseEvent& e)
{
    if (HasBoundIds() && HandleParameterMouseDown(GetParameterID(0), e))
        return;
    ensureUserPresetFolder(manager);
    ZvNativePopupMenuTarget target(std::make_unique<ZvNativePopupMenu>(this));
    auto* menu = &target.getMenu();
    menuOpen = true;
    repaint();
    // With no preset selected the menu entry reads "Manual Setting", while the widget's face keeps
    // showing the display name.
    menu->addItem(kCurrentId, position == kNoPreset ? juce::String("Manual Setting") : displayName, true, true);
    menu->addSeparator();
    menu->addItem(kFactoryDefaultId, "Set to Factory Default", true, false);
    menu->addSeparator();
    PresetPopupMenuBuilder::buildPresetMenu(manager, target);
    juce::Component::SafePointer<ZvPresetPopupMenuWidget> self(this);
    menu->showAtCursor(kCurrentId, [self](int id) {
        if (self != nullptr)
            self->menuChosen(id);
    });
    // A presenter that answers later leaves the menu open until then.
}

void ZvPresetPopupMenuWidget::menuChosen(int id)
{
    // The current entry and ids of 0 or less select nothing; the menu is still marked closed
    // below.
    if (id > 0 && id != kCurrentId)
    {
        // The slot carries the position, never a menu id.
        const int chosen = id == kFactoryDefaultId ? kFactoryDefault : id - 1;
        selectPreset(chosen, true);
        ZvWidget::SetParameterValue(0, chosen, true);
    }
    menuOpen = false;
    repaint();
}

void ZvPresetPopupMenuWidget::paint(juce::Graphics& g)
{
    // Returns before IsModified, so no state is captured while a record is being applied.
    if (applying)
        return;
    const auto grey = juce::Colour::greyLevel(192.0f / 255.0f);
    drawFace(g, getLocalBounds(), grey, menuOpen);
    const bool modified = IsModified();
    if (auto* button = GetCompareButton())
    {
        if (compare != nullptr)
        {
            // A change made while comparing ends it and drops the compare record. The button stays
            // enabled for this paint; from the next one on it follows `modified`.
            if (comparing && modified)
            {
                EndComparing();
                compare.reset();
            }
            button->SetWidgetEnabled(true);
        }
        else
            button->SetWidgetEnabled(modified);
        button->repaint();
    }
    const auto colour = menuOpen ? juce::Colours::white : juce::Colours::black;
    textWidth = drawLabel(g, getLocalBounds(), displayName, colour, modified);
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float u = H / 22.0f;
    // The arrows are centred 6 pixels right of the centred text: width 200 with text 100 wide ends
    // the text at 150 and puts them at 156.
    const float cx = (W + textWidth) / 2.0f + 6.0f;
    g.setColour(colour);
    // At height 22 the upper arrow spans y 7.2 to 11.2 and the lower one 13.2 to 17.2, leaving a
    // gap of 2.
    fillTriangle(g, cx - 4.0f * u, H / 2.0f + 0.2f * u, cx + 4.0f * u, H / 2.0f + 0.2f * u, cx, H / 2.0f - 3.8f * u);
    fillTriangle(g, cx - 4.0f * u, H / 2.0f + 2.2f * u, cx + 4.0f * u, H / 2.0f + 2.2f * u, cx, H / 2.0f + 6.2f * u);
    if (GetParameterStateFlag(0))
    {
        g.setColour(getHighlightColour(GetParameterStateValue(0)).withMultipliedAlpha(0.25f));
        g.drawRect(getLocalBounds(), 2);
    }
}
