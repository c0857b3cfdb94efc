#pragma once

// What widgets and the editor call to read, write, begin and end edits of host-automated parameters, and
// the preset operations of header-bar widgets. The shell's controller forwards to its format's editor glue.
// Parameters are named by four-character id; values are plain values.
//
// Threads: every operation runs on the toolkit's message thread; never from the audio thread.
// Returned records are new and owned by the caller; nullptr means none.

#include <cstdint>
#include <set>

namespace juce
{
class MouseEvent;
}
class ZvGenericPreset;
class ZvWidget;

class IZvParameterController
{
public:
    // Message thread.
    virtual ~IZvParameterController() = default;

    // Message thread: asks the glue to refresh coefficients (nothing natively).
    virtual void updateCoefficients() = 0;
    // Message thread: a widget attaches to / detaches from this controller (not owned).
    virtual void addWidget(ZvWidget* widget) = 0;
    virtual void removeWidget(ZvWidget* widget) = 0;
    // Message thread: a mode number kept for the widgets.
    virtual void setMode(int mode) = 0;
    virtual int getMode() const = 0;
    // Message thread: offers a click on a control to the host (context menu); true when the host took it.
    virtual bool handleParameterMouseDown(std::uint32_t parameterId, const juce::MouseEvent& event) = 0;
    // Message thread: sends a plain value to the host, which passes it to the plug-in.
    virtual void setParameterValue(std::uint32_t parameterId, double value) = 0;
    // Message thread: the glue's answer for a parameter's value.
    virtual double getParameterValue(std::uint32_t parameterId) = 0;
    // Message thread: the begin and end of a gesture toward the host.
    virtual void beginParameterGesture(std::uint32_t parameterId) = 0;
    virtual void endParameterGesture(std::uint32_t parameterId) = 0;

    // --- Preset operations of header-bar widgets (empty in the shell's controller) -------------------------

    // Message thread: puts a record into the plug-in (compare).
    virtual void restorePreset(const ZvGenericPreset& preset) = 0;
    // Message thread: loads a record; `apply` false only makes it current.
    virtual void loadPreset(const ZvGenericPreset& preset, bool apply) = 0;
    // Message thread: the current state as a new record.
    virtual ZvGenericPreset* capturePreset() = 0;
    // Message thread: the factory default as a new record.
    virtual ZvGenericPreset* getFactoryDefaultPreset() = 0;
    // Message thread: a new record adapted from `preset`.
    virtual ZvGenericPreset* adaptPreset(const ZvGenericPreset& preset) = 0;
    // Message thread: applies the factory default.
    virtual void setFactoryDefault() = 0;
    // Message thread: ids left out of preset comparisons (owned by the controller); nullptr for none.
    virtual const std::set<std::uint32_t>* getCompareExcludedIds() const = 0;
    // Message thread: reserved (does nothing).
    virtual void reservedPresetOperation() = 0;
};
