#pragma once

// The editor for plug-in types without one of their own: one control per parameter (bypass and A/B blend
// excepted) in a centred grid of 69 x 82 cells, a knob, menu or toggle by the parameter's taper, each
// reaching the plug-in through the gesture road.
//
// Threads: message thread only.

#include "editor/ZvPlugInUI.h"

#include <map>

class ZvPlugInGenericUI : public ZvPlugInUI
{
public:
    ZvPlugInGenericUI(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment);
    ~ZvPlugInGenericUI() override;

    void SetParameterController(IZvParameterController* controller) override;
    bool Initialize() override;
    void SetSampleRate(double rate) override;
    ZvUIRect GetSize() const override;
    void ParameterChanged(int index, double value) override;
    void ParametersChanged(int count, const std::int32_t* indices, const double* values) override;
    void DumpLayout() override;
    void SetControlHighlightInfo(std::uint32_t parameterId, bool on, int colourCode) override;

    // Message thread: the controls of one parameter index (none for bypass and blend).
    std::vector<ZvWidget*> getControls(int index) const;
    juce::Rectangle<int> getExtent() const { return extent; }

    // Message thread: installs this editor as the environment's generic editor (once per process).
    static void installAsGenericEditor();

private:
    ZvWidget* makeControl(int index);

    juce::Rectangle<int> extent;
    std::multimap<int, ZvWidget*> controls;
};
