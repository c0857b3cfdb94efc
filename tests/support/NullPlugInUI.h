/*
 * Gives test editors a complete, stateless implementation of the editor interface, so that each
 * has to define only the operations its test observes. Setters and notifications drop their
 * arguments, and queries return constants, so nothing set here can be read back. No method calls
 * another: an override of one operation sees only direct calls to it, not the related single,
 * batch or by-id variants.
 */
#pragma once

// An editor that answers every operation as an editor without plug-in and does nothing; test editors derive
// from it and override what they record.

#include "core/framework/IZvPlugInUI.h"
#include "presets/record/SettingLocator.h"

// Every method is marked override, so a changed signature in the interface stops the build here
// instead of leaving a stale method behind.
class NullPlugInUI : public IZvPlugInUI
{
public:
    void Close() override {}
    ZvPreferenceTree* GetPreferencesPage() override { return nullptr; }
    void ApplyPreference(const std::string&) override {}
    void ApplyChangedPreferences() override {}
    void SetParameterController(IZvParameterController*) override {}
    void SetSpareFlag(bool) override {}
    IVekPlugInType* GetPlugInType() const override { return nullptr; }
    bool HasHelp() const override { return false; }
    bool HasDisplayModes() const override { return false; }
    // Agrees with the empty list from GetMagnificationChoices; a derived editor that changes one
    // should change both.
    bool HasMagnificationChoices() const override { return false; }
    bool GetHelpEnabled() const override { return false; }
    void SetHelpEnabled(bool) override {}
    int GetNumDisplayModes() const override { return 0; }
    int GetDisplayMode() const override { return 0; }
    void SetDisplayMode(int) override {}
    std::vector<int> GetMagnificationChoices() const override { return {}; }
    // Stays 100 whatever SetMagnification received: after SetMagnification(150) it still returns
    // 100.
    int GetMagnification() const override { return 100; }
    void SetMagnification(int) override {}
    IVekPlugIn* GetPlugIn() const override { return nullptr; }
    bool Initialize() override { return true; }
    // True even before Initialize has been called, since no state records that call.
    bool IsInitialized() const override { return true; }
    void SetSampleRate(double) override {}
    ZvUIRect GetSize() const override { return {}; }
    ZvUIRect GetSecondSize() const override { return {}; }
    void UpdateMeters() override {}
    void ParameterChanged(int, double) override {}
    // Does not pass its entries on to ParameterChanged, so a test editor that records changes must
    // override both to see batches too.
    void ParametersChanged(int, const std::int32_t*, const double*) override {}
    void RefreshAllParameters() override {}
    VekPlugInSnapshot* CreateSnapshotWithHostInfo() override { return nullptr; }
    VekPlugInSnapshot* CreateSnapshot() override { return nullptr; }
    void ApplySnapshot(const VekPlugInSnapshot*) override {}
    void SetCurrentPresetById(std::uint64_t) override {}
    // False even when both pointers are the same, so a caller comparing snapshots always sees a
    // difference.
    bool SnapshotsEqual(const VekPlugInSnapshot*, const VekPlugInSnapshot*) override { return false; }
    bool SnapshotEqualsCurrent(const VekPlugInSnapshot*) override { return false; }
    bool HasGenericPresets() override { return false; }
    void ApplyPreset(const ZvGenericPreset&) override {}
    // Leaves the caller's preset as it was, unlike GetCurrentPresetLocator, which resets its
    // argument.
    void GetCurrentPreset(ZvGenericPreset&) override {}
    void GetPresetSnapshot(ZvGenericPreset&) override {}
    bool ComparePreset(const ZvGenericPreset&) override { return false; }
    bool AcceptsPresetData(const ZvGenericPreset&) override { return false; }
    bool RequestUIBounds(const ZvUIRect&) override { return false; }
    void BeginParameterUpdates() override {}
    void EndParameterUpdates() override {}
    // No index has an id of its own: every one gives 0xFFFFFFFF, and GetParameterIndex turns that,
    // like any id, into -1.
    std::uint32_t GetParameterId(int) const override { return 0xFFFFFFFFu; }
    int GetParameterIndex(std::uint32_t) const override { return -1; }
    // Calls neither BeginParameterEdit nor EndParameterEdit, so overrides of those two record
    // nothing from it.
    void SetParameterValueAsGesture(int, double) override {}
    void SetSnapshotBlend(double) override {}
    void SetHost(IZvPlugInUIHost*) override {}
    void BeginParameterEdit(int) override {}
    void EndParameterEdit(int) override {}
    void SetParameterValue(int, double) override {}
    void SetParameterValueById(std::uint32_t, double) override {}
    void SetParameterValues(int, const std::int32_t*, const double*) override {}
    // Returns true and leaves the value passed by reference unchanged.
    bool WillSetParameterValue(std::uint32_t, double&) override { return true; }
    void DidSetParameterValue(std::uint32_t, double) override {}
    void SetBypass(bool) override {}
    bool IsBypassed() override { return false; }
    void SetCurrentPresetLocator(const SettingLocator&) override {}
    // Assigns a fresh locator, so nothing the caller had in it survives.
    void GetCurrentPresetLocator(SettingLocator& out) override { out = {}; }
    void DumpLayout() override {}
    bool AcceptsSnapshot(const VekPlugInSnapshot*) override { return false; }
    bool HasSidechainInput() override { return false; }
    void HostAttached(IZvPlugInUIHost*) override {}
    void HostDetached(IZvPlugInUIHost*) override {}
    void HostConnected(IZvPlugInUIHost*) override {}
    void HostDisconnected() override {}
    void SetControlHighlightInfo(std::uint32_t, bool, int) override {}
    void PlugInGoingAway() override {}
};
