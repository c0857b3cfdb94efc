#pragma once

// The editor as the rest of the system sees it: the shell's editor host and view header, the plug-in
// (undo and redo re-applying values and presets), the widgets, the parameter handler and the preferences
// page. ZvPlugInUI (editor/) is the base implementation (a toolkit component); this interface carries no
// GUI type, so the core can hold and call an editor without GUI code. Operations are declared in their
// slot order.
//
// Threads: every operation runs on the toolkit's message thread. None may be called from the audio thread
// or from a host thread other than the message thread; the editor's parameter handler moves notices that
// arrive elsewhere onto the message thread before it calls ParameterChanged or ParametersChanged.
// Ownership: an editor made by IVekPlugIn::createEditor belongs to the shell view that shows it and is
// deleted through the virtual destructor; the plug-in only remembers it.
// Without a plug-in (before construction completes, after PlugInGoingAway) the operations that answer
// for the plug-in give the neutral answer each line names.

#include <cstdint>
#include <string>
#include <vector>

class IVekPlugIn;
class IVekPlugInType;
class IZvParameterController;
class IZvPlugInUIHost;
class ZvGenericPreset;
class ZvPreferenceTree;
struct SettingLocator;
struct VekPlugInSnapshot;

// A rectangle in pixels, as the editor reports its size and the host view stores its bounds.
struct ZvUIRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t getWidth() const { return right - left; }
    std::int32_t getHeight() const { return bottom - top; }
    bool operator==(const ZvUIRect&) const = default;
};

class IZvPlugInUI
{
public:
    // Message thread: deletes the editor. Its host detaches it (SetHost(nullptr)) before deleting it; the
    // editor base tells its plug-in (IVekPlugIn::editorGoingAway) while it still has one.
    virtual ~IZvPlugInUI() = default;

    // Message thread: with a host, the host forgets and removes the editor (it decides about deleting it);
    // without one the editor deletes itself.
    virtual void Close() = 0;
    // Message thread: the editor's preference tree (owned by the editor, built on first call); nullptr when
    // the editor has none.
    virtual ZvPreferenceTree* GetPreferencesPage() = 0;
    // Message thread: applies the current value of the item with `key` to the editor's look and saves the
    // tree; nothing for an unknown key.
    virtual void ApplyPreference(const std::string& key) = 0;
    // Message thread: copies each changed item's default back over its current value and applies it.
    virtual void ApplyChangedPreferences() = 0;
    // Message thread: the shell's parameter controller (not owned), handed to every control; nullptr detaches.
    virtual void SetParameterController(IZvParameterController* controller) = 0;
    // Message thread: a stored flag nothing reads back.
    virtual void SetSpareFlag(bool on) = 0;
    // Message thread: the plug-in's type (not owned); nullptr without a plug-in.
    virtual IVekPlugInType* GetPlugInType() const = 0;

    // --- View state the header shows ------------------------------------------------------------------

    // Message thread: whether the header shows a help button, display-mode button, magnification menu.
    virtual bool HasHelp() const = 0;
    virtual bool HasDisplayModes() const = 0;
    virtual bool HasMagnificationChoices() const = 0;
    // Message thread: the help (tooltip) mode; setting it tells the host (notifyUIFlag).
    virtual bool GetHelpEnabled() const = 0;
    virtual void SetHelpEnabled(bool on) = 0;
    // Message thread: 0, 2 or 3 display modes; setting another mode runs the editor's hook.
    virtual int GetNumDisplayModes() const = 0;
    virtual int GetDisplayMode() const = 0;
    virtual void SetDisplayMode(int mode) = 0;
    // Message thread: the percent values the header offers, and the current percent; setting another
    // percent runs the editor's hook.
    virtual std::vector<int> GetMagnificationChoices() const = 0;
    virtual int GetMagnification() const = 0;
    virtual void SetMagnification(int percent) = 0;

    // --- Life cycle, size, meters, values from the plug-in side -----------------------------------------

    // Message thread: the plug-in the editor edits (not owned); nullptr when it has none.
    virtual IVekPlugIn* GetPlugIn() const = 0;
    // Message thread: builds the editor's controls once; true when the editor is ready.
    virtual bool Initialize() = 0;
    // Message thread: true once Initialize has built the controls.
    virtual bool IsInitialized() const = 0;
    // Message thread (or the thread that changed the plug-in's rate): the rate, for displays that need it.
    virtual void SetSampleRate(double rate) = 0;
    // Message thread: the editor's size, and its unscaled design size, as rectangles at (0, 0).
    virtual ZvUIRect GetSize() const = 0;
    virtual ZvUIRect GetSecondSize() const = 0;
    // Message thread: the 30 Hz tick of the shell view; reads meters, must not block.
    virtual void UpdateMeters() = 0;
    // Message thread: a parameter changed outside the editor; updates the view header and every control
    // bound to `index`. An index without controls changes nothing; -1 means all parameters.
    virtual void ParameterChanged(int index, double value) = 0;
    // Message thread: the batch form, drained from the editor's parameter handler.
    virtual void ParametersChanged(int count, const std::int32_t* indices, const double* values) = 0;
    // Message thread: pushes every parameter's current value to the controls; nothing without a plug-in.
    virtual void RefreshAllParameters() = 0;

    // --- Snapshots and presets (forwarded to the plug-in) ------------------------------------------------

    // Message thread: new records owned by the caller (core/VekPlugInSnapshot.h); nullptr without a plug-in.
    virtual VekPlugInSnapshot* CreateSnapshotWithHostInfo() = 0;
    virtual VekPlugInSnapshot* CreateSnapshot() = 0;
    // Message thread: applies a record inside one accumulation, then the editor's reload hook; never tells
    // the host.
    virtual void ApplySnapshot(const VekPlugInSnapshot* snapshot) = 0;
    // Message thread: 0x8000000000000000 the factory default, 0x8000000000000001 none, else a preset's id.
    virtual void SetCurrentPresetById(std::uint64_t id) = 0;
    // Message thread: record comparisons (false without a plug-in).
    virtual bool SnapshotsEqual(const VekPlugInSnapshot* first, const VekPlugInSnapshot* second) = 0;
    virtual bool SnapshotEqualsCurrent(const VekPlugInSnapshot* snapshot) = 0;
    virtual bool HasGenericPresets() = 0;
    // Message thread: applies a record to the plug-in inside one accumulation, runs the editor's reload
    // hook, then tells the host view that every parameter changed (index -1, value 0.0), also without a
    // plug-in.
    virtual void ApplyPreset(const ZvGenericPreset& preset) = 0;
    // Message thread: the current record, and the record of the default values (empty without a plug-in).
    virtual void GetCurrentPreset(ZvGenericPreset& out) = 0;
    virtual void GetPresetSnapshot(ZvGenericPreset& out) = 0;
    // Message thread: whether the record equals the current state / fits the plug-in (false without one).
    virtual bool ComparePreset(const ZvGenericPreset& preset) = 0;
    virtual bool AcceptsPresetData(const ZvGenericPreset& preset) = 0;
    // Message thread: asks the host for new bounds; false without a host.
    virtual bool RequestUIBounds(const ZvUIRect& bounds) = 0;
    // Message thread: the plug-in's accumulation brackets.
    virtual void BeginParameterUpdates() = 0;
    virtual void EndParameterUpdates() = 0;
    // Message thread: index <-> four-character id in the edited plug-in; -1 (0xFFFFFFFF for the id)
    // without one.
    virtual std::uint32_t GetParameterId(int index) const = 0;
    virtual int GetParameterIndex(std::uint32_t parameterId) const = 0;
    // Message thread: begin edit, set value, end edit of that parameter, so that host and plug-in both see
    // a gesture (the plug-in's undo and redo call it).
    virtual void SetParameterValueAsGesture(int index, double value) = 0;
    // Message thread: the plug-in's A/B blend position, then the host notice (-1, 0.0), also without one.
    virtual void SetSnapshotBlend(double position) = 0;

    // --- Host and the gesture road ------------------------------------------------------------------------

    // Message thread: attaches the editor to the view that hosts it, or detaches it (nullptr; not owned).
    virtual void SetHost(IZvPlugInUIHost* host) = 0;
    // Message thread: first touch of a control: the controller's beginParameterGesture, the plug-in's
    // beginParameterEdit, then the editor's edit-began hook.
    virtual void BeginParameterEdit(int index) = 0;
    // Message thread: last touch ends: endParameterGesture, the plug-in's endParameterEdit, the hook.
    virtual void EndParameterEdit(int index) = 0;
    // Message thread: WillSetParameterValue (false stops), the controller, the plug-in, DidSetParameterValue.
    virtual void SetParameterValue(int index, double value) = 0;
    virtual void SetParameterValueById(std::uint32_t parameterId, double value) = 0;
    // Message thread: the plug-in's setParameterValues.
    virtual void SetParameterValues(int count, const std::int32_t* indices, const double* values) = 0;
    // Message thread: before a value is sent to the controller; may change `value`, false refuses.
    virtual bool WillSetParameterValue(std::uint32_t parameterId, double& value) = 0;
    // Message thread: after a value was sent.
    virtual void DidSetParameterValue(std::uint32_t parameterId, double value) = 0;
    // Message thread: the plug-in's master bypass (false without a plug-in).
    virtual void SetBypass(bool on) = 0;
    virtual bool IsBypassed() = 0;
    // Message thread: the edited plug-in's current preset locator (both words zero without a plug-in).
    virtual void SetCurrentPresetLocator(const SettingLocator& locator) = 0;
    virtual void GetCurrentPresetLocator(SettingLocator& out) = 0;
    // Message thread: prints the layout as the source text of a control-area table (standard output).
    virtual void DumpLayout() = 0;
    // Message thread: whether the plug-in takes the record (false without a plug-in).
    virtual bool AcceptsSnapshot(const VekPlugInSnapshot* snapshot) = 0;
    // Message thread: whether one of the plug-in's inputs is a side chain (false without a plug-in).
    virtual bool HasSidechainInput() = 0;
    // Message thread: hooks of SetHost.
    virtual void HostAttached(IZvPlugInUIHost* host) = 0;
    virtual void HostDetached(IZvPlugInUIHost* previous) = 0;
    virtual void HostConnected(IZvPlugInUIHost* host) = 0;
    virtual void HostDisconnected() = 0;
    // Message thread: the host asks to highlight the control of a four-character parameter id.
    virtual void SetControlHighlightInfo(std::uint32_t parameterId, bool on, int colourCode) = 0;
    // Message thread (or the thread that destroys the plug-in): the plug-in is being destroyed; the editor
    // leaves the environment, lets go of the plug-in and calls it no more.
    virtual void PlugInGoingAway() = 0;
};
