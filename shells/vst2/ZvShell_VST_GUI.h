#pragma once

// The VST2 editor glue: the shell's plug-in, rates and channel counts for the view, edits as automated
// normalized values, gestures as the host's begin and end edit, window sizes through the VST2 editor. One
// tooltip window is shared by the module's VST2 editors.
//
// Threads: the host's UI thread under the module's UI lock, or the module's message thread.

#include "shells/gui/ZvShell_GUI.h"

#include <cstdint>
#include <map>

class ZvShellVSTEffectBase;
class ZvShellVSTEffectEditor;

class ZvShell_VST_GUI final : public ZvShell_GUI
{
public:
    ZvShell_VST_GUI(ZvShellVSTEffectEditor* editor, ZvShellVSTEffectBase* shell);
    // Ends the gestures still open, deletes the view it owns, lets go of the tooltip window.
    ~ZvShell_VST_GUI() override;

    // Message thread: the view, with the module's VST2 tooltip window on first use.
    ZvShell_ViewComponent* createViewComponent() override;
    IVekPlugIn* getPlugIn() override;
    bool setViewContainerSize(int height, int width) override;
    void setTooltipsEnabled(bool on) override;
    double getSampleRate() override;
    double getTempo() override;
    int getNumInputChannels() override;
    int getNumOutputChannels() override;
    void setParameterValue(std::uint32_t parameterId, double value) override;
    void parameterChangedByHost(std::uint32_t parameterId, double value) override;
    double getParameterValue(std::uint32_t) override { return 0.0; }
    void beginParameterGesture(std::uint32_t parameterId) override;
    void endParameterGesture(std::uint32_t parameterId) override;

private:
    ZvShellVSTEffectEditor* editor;
    ZvShellVSTEffectBase* shell;
    // Host indices of open gestures: their ends reach the host even after the plug-in was replaced.
    std::map<std::uint32_t, std::int32_t> gestureIndices;
    bool usesTooltipWindow = false;
};
