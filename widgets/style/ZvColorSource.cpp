/*
 * Resolves a base colour by climbing the parent chain; an ancestor that is itself a
 * ZvParentColorSource climbs on from its own owner.
 */
#include "widgets/style/ZvColorSource.h"

ZvColorSource* ZvColorSource::findAncestorSource(const juce::Component* component)
{
    for (auto* c = component != nullptr ? component->getParentComponent() : nullptr; c != nullptr;
         c = c->getParentComponent())
        if (auto* source = dynamic_cast<ZvColorSource*>(c))
            return source;
    return nullptr;
}

juce::Colour ZvParentColorSource::GetBaseColor()
{
    // Without an owner the object itself must be a component; otherwise self is null and the
    // result is transparent black.
    auto* self = owner != nullptr ? owner : dynamic_cast<juce::Component*>(this);
    if (auto* source = findAncestorSource(self))
        return source->GetBaseColor();
    return juce::Colour(0x00000000);
}
