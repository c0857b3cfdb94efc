#pragma once

#include "displays/blender/BlenderParameterProxy.h"

#include <functional>

class IZvPlugInUI;
class ZvShellPlugInViewHeader;

// The view header's link between the blender pane and the plug-in's A/B blend: the blend parameter ('abBl')
// when the plug-in has one, else the plug-in's blend positions. The header detaches a live proxy when it goes,
// so a pane that outlives it changes nothing. Message thread, every operation.
class ZvSnapshotBlendParameterProxy final : public BlenderParameterProxy
{
public:
    explicit ZvSnapshotBlendParameterProxy(ZvShellPlugInViewHeader& header);
    ~ZvSnapshotBlendParameterProxy() override;

    double getValue() override;
    void setValue(double value) override;
    void beginGesture() override;
    void endGesture() override;
    void setValueChangedCallback(std::function<void(double)> callback) override;

    // The header: a change of the blend parameter from outside; its end.
    void valueChanged(double value);
    void detach();

private:
    ZvShellPlugInViewHeader* header;
    IZvPlugInUI* plugInUI;
    int blendIndex = -1;
    std::function<void(double)> valueChangedCallback;
};
