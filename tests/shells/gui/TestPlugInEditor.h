#pragma once

// A small editor for the shell's view tests and the test bundle: it paints a gradient and a bar whose length
// is the last value the host reported for the Wet/Dry parameter, and drags that parameter with the
// left button (begin, set, end through the shell's controller). A middle click toggles its size between
// 400 x 200 and 520 x 260 (an editor-side resize); a right click is offered to the host.

#include "core/framework/IZvPlugInUI.h"
#include "tests/support/NullPlugInUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include <utility>
#include <vector>

class IVekPlugInEnvironment;
class VekParameterHandler;

class TestPlugInEditor final : public juce::Component, public NullPlugInUI
{
public:
    // The parameter the editor shows and drags ('wetd', the host's id 13).
    static constexpr std::uint32_t kDragged = 0x77657464u;
    static constexpr int kDraggedHostId = 13;

    // Like the editor base, it hears of its plug-in going away through the environment (when given one).
    explicit TestPlugInEditor(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment = nullptr);
    ~TestPlugInEditor() override;

    // The editor factory of the product type: a new test editor.
    static IZvPlugInUI* make(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment);
    // Live test editors in the process.
    static int liveCount();

    void SetHost(IZvPlugInUIHost* newHost) override { host = newHost; }
    bool IsInitialized() const override { return initializeCount > 0; }
    bool Initialize() override;
    void RefreshAllParameters() override { ++refreshCount; }
    void SetSampleRate(double rate) override { sampleRate = rate; }
    void SetParameterController(IZvParameterController* c) override { controller = c; }
    ZvUIRect GetSize() const override { return {0, 0, getWidth(), getHeight()}; }
    IVekPlugIn* GetPlugIn() const override { return plugIn; }
    void UpdateMeters() override { ++meterTicks; }
    void ParameterChanged(int index, double value) override;
    void ParametersChanged(int count, const std::int32_t* indices, const double* values) override;
    void PlugInGoingAway() override { plugIn = nullptr; }
    void SetControlHighlightInfo(std::uint32_t id, bool on, int colour) override;
    void SetParameterValueAsGesture(int, double) override {}
    void ApplyPreset(const ZvGenericPreset&) override {}
    void SetCurrentPresetLocator(const SettingLocator&) override {}
    int GetParameterIndex(std::uint32_t id) const override;
    void BeginParameterEdit(int) override {}
    void EndParameterEdit(int) override {}
    bool WillSetParameterValue(std::uint32_t, double&) override { return true; }
    void DidSetParameterValue(std::uint32_t, double) override {}
    ZvPreferenceTree* GetPreferencesPage() override { return nullptr; }
    void ApplyPreference(const std::string&) override {}

    // The editor asks its host for a new size.
    void resizeEditor(int width, int height);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    IZvPlugInUIHost* host = nullptr;
    IZvParameterController* controller = nullptr;
    IVekPlugIn* plugIn;
    int initializeCount = 0;
    int refreshCount = 0;
    int meterTicks = 0;
    int paintCount = 0;
    double sampleRate = 0.0;
    // The normalized value of the dragged parameter as last reported by ParameterChanged; -1 before.
    double shownValue = -1.0;
    std::vector<std::pair<int, double>> changes;
    std::uint32_t highlightedId = 0;
    bool hostTookClick = false;

private:
    void sendValueAt(int x);
    bool dragging = false;
    IVekPlugInEnvironment* environment;
    std::unique_ptr<VekParameterHandler> handler;
};
