#pragma once

// One value from 0 to 1 with gestures: what the blender pane drives. The view header implements it over the
// plug-in's A/B blend (one undo group per gesture).
//
// Thread: message thread only.

#include <functional>

class BlenderParameterProxy
{
public:
    virtual ~BlenderParameterProxy() = default;
    virtual double getValue() = 0;
    virtual void setValue(double value) = 0;
    virtual void beginGesture() = 0;
    virtual void endGesture() = 0;
    // Called with the new value when the blend changes from outside (host automation, undo).
    virtual void setValueChangedCallback(std::function<void(double)> callback) = 0;
};
