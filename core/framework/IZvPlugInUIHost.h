#pragma once

// What an editor may ask of the view that hosts it: the host window's size, attaching and detaching the
// editor, the editor's bounds, its tooltip switch, and the parameters it changed. ZvPlugInUIHost is the
// default implementation; the shell's view component derives from it.
//
// Threads: every operation runs on the toolkit's message thread; never from the audio thread.

#include "core/framework/IZvPlugInUI.h"

#include <cstdint>

// A size in pixels.
struct ZvUISize
{
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class IZvPlugInUIHost
{
public:
    // Message thread: detaches a still attached editor (its SetHost(nullptr)); does not delete it.
    virtual ~IZvPlugInUIHost() = default;

    // Message thread: the size the host window offers (32767 x 32767 until told).
    virtual void setHostViewSize(std::int32_t width, std::int32_t height) = 0;
    virtual ZvUISize getHostViewSize() const = 0;
    // Message thread: attaches `editor` (not owned by this interface; nullptr detaches): SetHost(this),
    // Initialize when needed, stored preferences applied, RefreshAllParameters. Nothing for the editor
    // already attached. `context` and `flag` are passed on to the view header.
    virtual void setPlugInUI(IZvPlugInUI* editor, void* context, bool flag) = 0;
    // Message thread: detaches the editor (SetHost(nullptr)), forgets it, bounds become all zero.
    virtual void removePlugInUI() = 0;
    // Message thread: the attached editor, or nullptr.
    virtual IZvPlugInUI* getPlugInUI() const = 0;
    // Message thread: the editor's new bounds; true when the view took them (false in the default host).
    virtual bool setUIBounds(const ZvUIRect& bounds) = 0;
    // Message thread: the editor's tooltip switch.
    virtual void notifyUIFlag(bool on) = 0;
    // Message thread: the editor changed parameter `index` (-1: all) to `value`; the view header follows.
    virtual void parameterChangedByUI(int index, double value) = 0;
    // Message thread: room left of the editor, in pixels.
    virtual void setLeftInset(std::int32_t width) = 0;
};
