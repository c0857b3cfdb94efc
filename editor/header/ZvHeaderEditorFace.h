#pragma once

#include <vector>

// What the view header asks of an editor beyond IZvPlugInUI: the help flag, the display modes and the
// magnification. An editor offers it by deriving from this face as well; the header finds it with a
// dynamic_cast and treats an editor without it as one that has none of the three.
// Threads: message thread, every operation.
class ZvHeaderEditorFace
{
public:
    virtual ~ZvHeaderEditorFace() = default;
    virtual bool HasHelp() const = 0;
    virtual void SetHelpEnabled(bool on) = 0;
    virtual bool HasDisplayModes() const = 0;
    virtual int GetNumDisplayModes() const = 0;
    virtual int GetDisplayMode() const = 0;
    virtual void SetDisplayMode(int mode) = 0;
    virtual bool HasMagnificationChoices() const = 0;
    // Percent values in the editor's order.
    virtual std::vector<int> GetMagnificationChoices() const = 0;
    virtual int GetMagnification() const = 0;
    virtual void SetMagnification(int percent) = 0;
};
