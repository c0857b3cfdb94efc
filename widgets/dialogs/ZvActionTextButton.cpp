/*
 * Each click selects the stored target, null included, for assignment before running the action,
 * so the action already finds the new selection in place.
 */
#include "widgets/dialogs/ZvActionTextButton.h"

#include "presets/midi/ZvParameterTargetRegistry.h"

ZvActionTextButton::ZvActionTextButton(const juce::String& text) : juce::TextButton(text)
{
    setWantsKeyboardFocus(false);
}

std::vector<ZvGenericParameterTarget*> ZvActionTextButton::getParameterTargets()
{
    if (target == nullptr)
        return {};
    return {target};
}

void ZvActionTextButton::clicked()
{
    ZvParameterTargetRegistry::selectAssignmentTarget(target);
    if (action)
        action();
}
