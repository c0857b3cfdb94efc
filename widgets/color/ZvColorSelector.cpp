/*
 * Stands between the swatches and the picker's implementation, keeping the current colour and the
 * one target that hears of picks. A pick arrives through colourChangedStep, which stores it and
 * tells the target; a box that goes away by itself arrives through detachStep, which drops the
 * target. The shared instance is made on demand and lives until releaseShared.
 */
#include "widgets/color/ZvColorSelector.h"

#include "widgets/color/ZvColorSelectorImpls.h"

#include "core/framework/ZvModuleConstants.h"
#include "presets/ZvSettingsFiles.h"

namespace
{
std::unique_ptr<ZvColorSelector>& shared()
{
    static std::unique_ptr<ZvColorSelector> picker;
    return picker;
}
} // namespace

ZvColorSelector::ZvColorSelector(int newKind) { setKind(newKind); }

ZvColorSelector::~ZvColorSelector()
{
    // Cleared first, so that nothing reported during the teardown can reach a swatch.
    target = nullptr;
    implementation.reset();
}

void ZvColorSelector::setKind(int newKind)
{
    // kind starts at 3, so constructing with 3 returns here and leaves no implementation.
    if (newKind == kind)
        return;
    kind = newKind;
    // The old implementation goes first: its box closes while it still reports to a live front end.
    implementation.reset();
    if (kind == 0 || kind == 1)
        implementation = std::make_unique<ZvColorSelectorJUCE>(*this);
    else if (kind == 2)
        implementation = std::make_unique<ZvColorSelectorSwatch>(*this);
}

void ZvColorSelector::setColor(juce::Colour newColour)
{
    colour = newColour;
    if (implementation != nullptr)
        implementation->setColor(newColour);
}

void ZvColorSelector::setTarget(ZvColorSwatchInterface* newTarget)
{
    if (newTarget == target)
        return;
    if (target != nullptr)
        target->refresh();
    target = newTarget;
}

void ZvColorSelector::targetGoingAway(ZvColorSwatchInterface* goingAway)
{
    if (goingAway == nullptr || goingAway != target)
        return;
    // Cleared before closing: the swatch calls this from its destructor and must not get a refresh
    // any more.
    target = nullptr;
    close();
}

void ZvColorSelector::colourChangedStep(juce::Colour newColour)
{
    // Stored first, because the target's colourPicked reads the new value back through getColor.
    colour = newColour;
    if (target != nullptr)
        target->colourPicked();
}

void ZvColorSelector::detachStep()
{
    if (target == nullptr)
        return;
    target->refresh();
    target = nullptr;
}

void ZvColorSelector::show(juce::Rectangle<int> screenArea, juce::Component* anchor)
{
    const auto area = anchor != nullptr ? anchor->getLocalArea(nullptr, screenArea) : screenArea;
    if (implementation != nullptr)
        implementation->show(area, anchor);
}

void ZvColorSelector::close()
{
    if (implementation != nullptr)
        implementation->close();
}

ZvColorSelector* ZvColorSelector::getShared() { return shared().get(); }

ZvColorSelector& ZvColorSelector::getOrCreateShared()
{
    if (shared() == nullptr)
    {
        shared() = std::make_unique<ZvColorSelector>(getGlobalColorPicker());
        // Registered along with each picker made, so one made again after a release is registered
        // again.
        registerModuleRelease(&ZvColorSelector::releaseShared);
    }
    return *shared();
}

void ZvColorSelector::releaseShared()
{
    // Moved out first, so that nothing reached while it goes finds it half destroyed.
    auto picker = std::move(shared());
    picker.reset();
}
