/*
 * Puts an editor that it does not own into a viewport and passes ticks on to it. The viewport is
 * told not to delete its content, so the editor's owner must clear it with setPlugInUI(nullptr)
 * before deleting it. An editor that is not a JUCE component is still kept and ticked, but not
 * displayed.
 */
#include "shells/gui/ZvPlugInUIHolder.h"

#include "core/framework/IZvPlugInUI.h"
#include "widgets/style/ZvUIStyle.h"

ZvPlugInUIHolder::ZvPlugInUIHolder()
{
    addAndMakeVisible(viewport);
    viewport.setScrollBarsShown(true, true);
    setColour(0x1000400, getSharedUIStyle().getColour(7).withAlpha(0.3f));
    setBounds(0, 0, 100, 100);
}

ZvPlugInUIHolder::~ZvPlugInUIHolder() { viewport.setViewedComponent(nullptr, false); }

void ZvPlugInUIHolder::setPlugInUI(IZvPlugInUI* editor)
{
    if (editor == shown)
        return;
    if (shown != nullptr)
        viewport.setViewedComponent(nullptr, false);
    shown = editor;
    if (auto* component = dynamic_cast<juce::Component*>(editor))
    {
        // An editor that reports an empty size keeps the size its component already has.
        const ZvUIRect size = editor->GetSize();
        if (size.getWidth() > 0 && size.getHeight() > 0)
            component->setSize(size.getWidth(), size.getHeight());
        viewport.setViewedComponent(component, false);
        resized();
    }
}

void ZvPlugInUIHolder::updateMeters()
{
    if (shown != nullptr)
        shown->UpdateMeters();
}

juce::Colour ZvPlugInUIHolder::GetBaseColor() { return getSharedUIStyle().getColour(3); }

void ZvPlugInUIHolder::resized()
{
    juce::Rectangle<int> area = getLocalBounds();
    // A 600 wide editor in an 800 wide holder gets a 600 wide viewport at x = 100; a wider editor
    // scrolls.
    if (auto* component = dynamic_cast<juce::Component*>(shown); component != nullptr && component->getWidth() < getWidth())
        area = area.withSizeKeepingCentre(component->getWidth(), area.getHeight());
    viewport.setBounds(area);
}

void ZvPlugInUIHolder::paint(juce::Graphics& g) { g.fillAll(GetBaseColor()); }
