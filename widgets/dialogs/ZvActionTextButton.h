#pragma once

// A text button that runs a stored action when clicked, after handing its parameter target to MIDI-learn
// arming. It does not take keyboard focus.
//
// Threads: message thread only.

#include "widgets/base/ZvGenericParameterTargetHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZvActionTextButton : public juce::TextButton, public ZvGenericParameterTargetHolder
{
public:
    explicit ZvActionTextButton(const juce::String& text = {});

    // Message thread: the callable run on each click (empty for none).
    void setAction(std::function<void()> newAction) { action = std::move(newAction); }
    // Message thread: the target armed on each click (not owned; may be null).
    void setParameterTarget(ZvGenericParameterTarget* newTarget) { target = newTarget; }
    // Message thread: the one target, or an empty list.
    std::vector<ZvGenericParameterTarget*> getParameterTargets() override;

protected:
    void clicked() override;

private:
    ZvGenericParameterTarget* target = nullptr;
    std::function<void()> action;
};
