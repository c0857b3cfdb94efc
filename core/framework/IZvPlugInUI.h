#pragma once

// The editor as the rest of the system sees it: the shell's editor host and view header, the plug-in
// (undo and redo re-applying values and presets), the widgets and the preferences page. ZvPlugInUI is the
// base implementation (a toolkit component); this interface carries no GUI type, so the core can hold and
// call an editor without GUI code.
//
// Threads: every operation runs on the toolkit's message thread. None may be called from the audio thread
// or from a host thread other than the message thread; the editor's parameter handler moves notices that
// arrive elsewhere onto the message thread before it calls ParameterChanged or ParametersChanged.
// Ownership: an editor made by IVekPlugIn::createEditor belongs to the shell view that shows it and is
// deleted through the virtual destructor; the plug-in only remembers it.

#include <cstdint>
#include <string>

class IVekPlugIn;
class IZvParameterController;
class IZvPlugInUIHost;
class ZvGenericPreset;
class ZvPreferenceTree;
struct SettingLocator;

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

    // --- Called by the shell's editor host and the AAX view ------------------------------------------

    // Message thread: attaches the editor to the view that hosts it, or detaches it (nullptr; not owned).
    virtual void SetHost(IZvPlugInUIHost* host) = 0;
    // Message thread: true once Initialize has built the controls.
    virtual bool IsInitialized() const = 0;
    // Message thread: builds the editor's controls once; a second call does nothing.
    virtual void Initialize() = 0;
    // Message thread: pushes every parameter's current value to the controls.
    virtual void RefreshAllParameters() = 0;
    // Message thread: the plug-in's sample rate, for displays that need it.
    virtual void SetSampleRate(double rate) = 0;
    // Message thread: the shell's parameter controller (not owned), handed to every control; nullptr detaches.
    virtual void SetParameterController(IZvParameterController* controller) = 0;
    // Message thread: the editor's size as a rectangle at (0, 0).
    virtual ZvUIRect GetSize() const = 0;
    // Message thread: the plug-in the editor edits (not owned); nullptr when it has none.
    virtual IVekPlugIn* GetPlugIn() const = 0;
    // Message thread: the 30 Hz tick of the shell view; reads meters, must not block.
    virtual void UpdateMeters() = 0;
    // Message thread: a parameter changed outside the editor; updates the view header and every control
    // bound to `index`. An index without controls changes nothing; -1 means all parameters.
    virtual void ParameterChanged(int index, double value) = 0;
    // Message thread: the batch form, drained from the editor's parameter handler.
    virtual void ParametersChanged(int count, const std::int32_t* indices, const double* values) = 0;
    // Message thread: the plug-in is being destroyed; the editor lets go of it and calls it no more.
    virtual void PlugInGoingAway() = 0;
    // Message thread: the host asks to highlight the control of a four-character parameter id.
    virtual void SetControlHighlightInfo(std::uint32_t parameterId, bool on, int colourCode) = 0;

    // --- Called by the plug-in (undo and redo) -------------------------------------------------------

    // Message thread: begin edit, set value, end edit of that parameter, so that host and plug-in both see
    // a gesture.
    virtual void SetParameterValueAsGesture(int index, double value) = 0;
    // Message thread: applies a record to the plug-in inside one accumulation, runs the editor's after-preset
    // step, then tells the host view that every parameter changed (index -1, value 0.0).
    virtual void ApplyPreset(const ZvGenericPreset& preset) = 0;
    // Message thread: the edited plug-in's setCurrentPresetId; nothing without a plug-in.
    virtual void SetCurrentPresetLocator(const SettingLocator& locator) = 0;

    // --- Called by widgets ---------------------------------------------------------------------------

    // Message thread: the index of a four-character parameter id in the edited plug-in; -1 without one.
    virtual int GetParameterIndex(std::uint32_t parameterId) const = 0;
    // Message thread: first touch of a control: the controller's beginParameterGesture, the plug-in's
    // beginParameterEdit, then the editor's edit-began hook.
    virtual void BeginParameterEdit(int index) = 0;
    // Message thread: last touch ends: endParameterGesture, the plug-in's endParameterEdit, the hook.
    virtual void EndParameterEdit(int index) = 0;
    // Message thread: before a widget sends a value to the controller; may change `value`, false refuses.
    virtual bool WillSetParameterValue(std::uint32_t parameterId, double& value) = 0;
    // Message thread: after a widget sent a value.
    virtual void DidSetParameterValue(std::uint32_t parameterId, double value) = 0;

    // --- Called by the preferences page --------------------------------------------------------------

    // Message thread: the editor's preference tree (owned by the editor, built on first call); nullptr when
    // the editor has none.
    virtual ZvPreferenceTree* GetPreferencesPage() = 0;
    // Message thread: applies the current value of the item with `key` to the editor's look and saves the
    // tree; nothing for an unknown key.
    virtual void ApplyPreference(const std::string& key) = 0;
    // Message thread: copies each changed item's default back over its current value and applies it.
    virtual void ResetPreferences() = 0;
};
