#pragma once

// The base of every editor: the link to its plug-in, environment, host view and parameter controller; the
// gesture road (begin edit, set value, end edit) toward the host and the plug-in; values from the plug-in
// side through its parameter handler; the view state the header shows (help, display modes, magnification);
// the background image scaled to the editor's size. Derived editors build the controls (Initialize) and
// override the hooks.
//
// Threads: message thread only (IZvPlugInUI says which operations the parameter handler forwards from
// elsewhere). The editor takes no lock.

#include "editor/ZvDumpableLayout.h"
#include "editor/ZvEditContainer.h"

#include "core/framework/IZvPlugInUI.h"
#include "widgets/style/ZvColorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class IVekPlugInEnvironment;
class ZvPlugInUIParameterHandler;
class ZvWidget;

class ZvPlugInUI : public ZvEditContainer, public IZvPlugInUI, public ZvDumpableLayout, public ZvParentColorSource
{
public:
    // Message thread: registers the editor's parameter handler with the environment.
    ZvPlugInUI(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment);
    // Message thread: leaves the environment, tells the plug-in and the host.
    ~ZvPlugInUI() override;

    // --- IZvPlugInUI ---------------------------------------------------------------------------------
    void Close() override;
    ZvPreferenceTree* GetPreferencesPage() override { return nullptr; }
    void ApplyPreference(const std::string&) override {}
    void ApplyChangedPreferences() override {}
    void SetParameterController(IZvParameterController* controller) override { parameterController = controller; }
    void SetSpareFlag(bool on) override { spareFlag = on; }
    IVekPlugInType* GetPlugInType() const override;
    bool HasHelp() const override { return true; }
    bool HasDisplayModes() const override { return GetNumDisplayModes() != 0; }
    bool HasMagnificationChoices() const override { return !magnificationChoices.empty(); }
    bool GetHelpEnabled() const override { return helpEnabled; }
    void SetHelpEnabled(bool on) override;
    int GetNumDisplayModes() const override { return numDisplayModes; }
    int GetDisplayMode() const override { return displayMode; }
    void SetDisplayMode(int mode) override;
    std::vector<int> GetMagnificationChoices() const override { return magnificationChoices; }
    int GetMagnification() const override { return magnificationPercent; }
    void SetMagnification(int percent) override;
    IVekPlugIn* GetPlugIn() const override { return plugIn; }
    bool Initialize() override { return true; }
    bool IsInitialized() const override { return initialized; }
    void SetSampleRate(double rate) override { sampleRate = rate; }
    ZvUIRect GetSize() const override { return {}; }
    ZvUIRect GetSecondSize() const override { return {}; }
    void UpdateMeters() override {}
    void ParameterChanged(int index, double value) override;
    void ParametersChanged(int count, const std::int32_t* indices, const double* values) override;
    void RefreshAllParameters() override;
    VekPlugInSnapshot* CreateSnapshotWithHostInfo() override;
    VekPlugInSnapshot* CreateSnapshot() override;
    void ApplySnapshot(const VekPlugInSnapshot* snapshot) override;
    void SetCurrentPresetById(std::uint64_t id) override;
    bool SnapshotsEqual(const VekPlugInSnapshot* first, const VekPlugInSnapshot* second) override;
    bool SnapshotEqualsCurrent(const VekPlugInSnapshot* snapshot) override;
    bool HasGenericPresets() override;
    void ApplyPreset(const ZvGenericPreset& preset) override;
    void GetCurrentPreset(ZvGenericPreset& out) override;
    void GetPresetSnapshot(ZvGenericPreset& out) override;
    bool ComparePreset(const ZvGenericPreset& preset) override;
    bool AcceptsPresetData(const ZvGenericPreset& preset) override;
    bool RequestUIBounds(const ZvUIRect& bounds) override;
    void BeginParameterUpdates() override;
    void EndParameterUpdates() override;
    std::uint32_t GetParameterId(int index) const override;
    int GetParameterIndex(std::uint32_t parameterId) const override;
    void SetParameterValueAsGesture(int index, double value) override;
    void SetSnapshotBlend(double position) override;
    void SetHost(IZvPlugInUIHost* host) override;
    void BeginParameterEdit(int index) override;
    void EndParameterEdit(int index) override;
    void SetParameterValue(int index, double value) override;
    void SetParameterValueById(std::uint32_t parameterId, double value) override;
    void SetParameterValues(int count, const std::int32_t* indices, const double* values) override;
    bool WillSetParameterValue(std::uint32_t, double&) override { return true; }
    void DidSetParameterValue(std::uint32_t, double) override {}
    void SetBypass(bool on) override;
    bool IsBypassed() override;
    void SetCurrentPresetLocator(const SettingLocator& locator) override;
    void GetCurrentPresetLocator(SettingLocator& out) override;
    void DumpLayout() override {}
    bool AcceptsSnapshot(const VekPlugInSnapshot* snapshot) override;
    bool HasSidechainInput() override;
    void HostAttached(IZvPlugInUIHost*) override {}
    void HostDetached(IZvPlugInUIHost*) override {}
    void HostConnected(IZvPlugInUIHost*) override {}
    void HostDisconnected() override {}
    void SetControlHighlightInfo(std::uint32_t, bool, int) override {}
    void PlugInGoingAway() override;

    // --- The rest of the base ---------------------------------------------------------------------------
    IZvPlugInUIHost* GetHost() const { return host; }
    IVekPlugInEnvironment* GetEnvironment() const { return environment; }
    IZvParameterController* GetParameterController() const { return parameterController; }
    ZvPlugInUIParameterHandler* GetParameterHandler() const { return parameterHandler.get(); }
    double GetSampleRate() const { return sampleRate; }
    // Message thread: the host's notifyUIFlag without storing anything.
    void notifyHostFlag(bool on);
    // Message thread: stores the display-mode count and appends first, first + step, ... up to last
    // (appends; a step of 0 or less appends nothing).
    void setMagnificationChoices(int displayModes, int first, int last, int step);

    // ZvColorSource: the editor's own colour while set, else an ancestor's (transparent black without one).
    juce::Colour GetBaseColor() override;
    void paint(juce::Graphics& g) override;
    // Message thread: the scaled background for the new size is made ahead on the image store's worker.
    void resized() override;

    // Any thread but the audio thread, when a plug-in is made: the copy of the background picture `picture` an
    // editor of this size, named `name`, paints from at the pixel scale editors were last painted at, made on
    // the image store's worker after the picture's decode (none for a picture of that very size).
    static void prepareBackgroundAhead(const juce::File& picture, const juce::String& name, int width, int height);

    // The component a widget caches its painting under: its nearest ZvPlugInUI ancestor, else its top level.
    static juce::Component* cacheParentFor(ZvWidget* widget);

protected:
    // Hooks for derived editors (empty here).
    virtual void displayModeChanged(int) {}
    virtual void magnificationChanged(int) {}
    virtual void parameterValueChanged(int, double) {}
    virtual void editBegan(int) {}
    virtual void editEnded(int) {}
    virtual void parametersReloaded() {}
    // Message thread: the background's scaled copy for the current size, at the pixel scale editors were last
    // painted at, made ahead on the image store's worker (after the picture or the size changed).
    void prepareBackground();

    IVekPlugIn* plugIn;
    std::unique_ptr<ZvPlugInUIParameterHandler> parameterHandler;
    IVekPlugInEnvironment* environment;
    IZvPlugInUIHost* host = nullptr;
    IZvParameterController* parameterController = nullptr;
    bool initialized = false;
    double sampleRate = 44100.0;
    juce::Image backgroundImage;
    juce::String backgroundImageName;
    juce::Image scaledFrom;
    juce::Image scaledBackground;
    int scaledWidth = 0, scaledHeight = 0;
    bool ownColourSet = false;
    bool spareFlag = false;
    bool helpEnabled = false;
    int numDisplayModes = 0;
    int displayMode = 0;
    int magnificationPercent = 100;
    std::vector<int> magnificationChoices;
    juce::Colour ownColour;
};
