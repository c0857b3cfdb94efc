#pragma once

// What the shell's view asks of the header bar above the editor, and the two makers the view uses: the header
// (the view header, editor/header) and the plug-in's editor.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class IVekPlugIn;
class IZvParameterController;
class IZvPlugInUI;

class ZvShellViewHeaderSlot : public juce::Component
{
public:
    // Message thread: the shell's controller (not owned); the header's own controls edit through it.
    virtual void setParameterController(IZvParameterController* controller) = 0;
    // Message thread: the editor now shown, or nullptr (context and index are passed through).
    virtual void setPlugInUI(IZvPlugInUI* editor, void* context, int index) = 0;
    // Message thread: an editor-side change of a parameter (index -1: several or all).
    virtual void parameterChanged(int index, double value) = 0;
    // Message thread: the width the header needs for its one-line layout.
    virtual int getMinimumWidth() = 0;
};

// Message thread: the header of a new view.
std::unique_ptr<ZvShellViewHeaderSlot> makeShellViewHeader();
// Message thread: the plug-in's own editor (owned by the caller), or nullptr when its type makes none.
IZvPlugInUI* makeShellPlugInEditor(IVekPlugIn* plugIn);
// Any thread but the audio thread: whether the shells offer the host an editor at all. Only while the product's
// type has an editor of its own; without one the host shows its own parameter view.
bool shellOffersPlugInEditor();
