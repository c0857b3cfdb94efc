#pragma once

#include "presets/record/SettingLocator.h"

#include <memory>
#include <utility>

class IParamServer;

// A captured plug-in state that the preset browser puts back after an audition. Message thread.
class IPresetHolder
{
public:
    virtual ~IPresetHolder() = default;
};

// Holds one state record of type T (owned).
template <typename T>
class ZvPresetHolder final : public IPresetHolder
{
public:
    explicit ZvPresetHolder(std::unique_ptr<T> held) : state(std::move(held)) {}
    T* get() const { return state.get(); }

private:
    std::unique_ptr<T> state;
};

// What the preset browser needs of its owner (the plug-in view header). Message thread, every operation.
class IZvPresetTarget
{
public:
    virtual ~IZvPresetTarget() = default;
    // The owner's preset server (not owned by the caller); nullptr while there is none.
    virtual IParamServer* getPresetServer() = 0;
    // A new holder of the current state, owned by the caller.
    virtual IPresetHolder* captureState() = 0;
    // Puts a holder made by captureState back; any other holder is ignored.
    virtual void restoreState(IPresetHolder* holder) = 0;
    // Loads the locator's preset (only stores the locator when it names none).
    virtual void applyPreset(const SettingLocator& locator) = 0;
    virtual SettingLocator getCurrentLocator() = 0;
};
