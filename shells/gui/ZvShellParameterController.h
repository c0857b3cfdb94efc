#pragma once

// The shell's parameter controller: the editor's and the widgets' edits go to the format glue by
// four-character id. It keeps the gestures it opened, so that every begin reaches the host with exactly one
// end: an end without an open begin is dropped, a nested begin of an open id is counted, not sent again, and
// endOpenGestures closes what a closing editor, a removed window or a replaced plug-in left open.
//
// Threads: message thread only.

#include "core/framework/IZvParameterController.h"

#include <map>

class ZvShell_GUI;

class ZvShellParameterController final : public IZvParameterController
{
public:
    explicit ZvShellParameterController(ZvShell_GUI* glue);
    // Message thread: ends the gestures still open.
    ~ZvShellParameterController() override;

    void updateCoefficients() override;
    void addWidget(ZvWidget*) override {}
    void removeWidget(ZvWidget*) override {}
    void setMode(int value) override { mode = value; }
    int getMode() const override { return mode; }
    bool handleParameterMouseDown(std::uint32_t parameterId, const juce::MouseEvent& event) override;
    void setParameterValue(std::uint32_t parameterId, double value) override;
    double getParameterValue(std::uint32_t parameterId) override;
    void beginParameterGesture(std::uint32_t parameterId) override;
    void endParameterGesture(std::uint32_t parameterId) override;

    void restorePreset(const ZvGenericPreset&) override {}
    void loadPreset(const ZvGenericPreset&, bool) override {}
    ZvGenericPreset* capturePreset() override { return nullptr; }
    ZvGenericPreset* getFactoryDefaultPreset() override { return nullptr; }
    ZvGenericPreset* adaptPreset(const ZvGenericPreset&) override { return nullptr; }
    void setFactoryDefault() override {}
    const std::set<std::uint32_t>* getCompareExcludedIds() const override { return nullptr; }
    void reservedPresetOperation() override {}

    // Message thread: sends the end of every gesture still open.
    void endOpenGestures();
    int getNumOpenGestures() const { return static_cast<int>(openGestures.size()); }

private:
    ZvShell_GUI* glue;
    int mode = 0;
    std::map<std::uint32_t, int> openGestures;
};
