#pragma once

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IZvPlugInUI.h"
#include "editor/header/ZvShellPlugInViewHeader.h"
#include "presets/ZvGenericPresetManager.h"
#include "presets/record/SettingLocator.h"
#include "presets/record/ZvGenericPreset.h"
#include "tests/core/PlugInTestSupport.h"
#include "tests/core/product/GroltPlugInRig.h"
#include "tests/support/TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace headertest
{
// An editor over a real plug-in: what the header asks of IZvPlugInUI goes to the plug-in, and the
// all-parameters notice comes back to the header as the shell view would pass it on.
class TestEditor : public plugintest::RecordingEditor
{
public:
    explicit TestEditor(IVekPlugIn* p) : RecordingEditor(p, &gestures) {}

    ZvShellPlugInViewHeader* header = nullptr;
    int gestures = 0;
    bool help = false, helpEnabled = false;
    int modes = 0, mode = 0;
    std::vector<int> magnifications;
    int magnification = 100;

    void ApplyPreset(const ZvGenericPreset& preset) override
    {
        RecordingEditor::ApplyPreset(preset);
        if (header != nullptr)
            header->parameterChanged(-1, 0.0);
    }

    bool HasHelp() const override { return help; }
    void SetHelpEnabled(bool on) override { helpEnabled = on; }
    bool HasDisplayModes() const override { return modes > 0; }
    int GetNumDisplayModes() const override { return modes; }
    int GetDisplayMode() const override { return mode; }
    void SetDisplayMode(int m) override { mode = m; }
    bool HasMagnificationChoices() const override { return !magnifications.empty(); }
    std::vector<int> GetMagnificationChoices() const override { return magnifications; }
    int GetMagnification() const override { return magnification; }
    void SetMagnification(int percent) override { magnification = percent; }
};

// A product plug-in with its editor and a header attached to it; with `listed`, once the header's preset
// manager holds the library's list (it is read off the message thread).
struct Instance
{
    explicit Instance(bool listed = true) : rig(2), editor(rig.plugIn)
    {
        header.setBounds(0, 0, 600, 80);
        editor.header = &header;
        header.setPlugInUI(&editor, nullptr, 0);
        if (listed && header.getPresetManager() != nullptr)
        {
            EXPECT_TRUE(header.getPresetManager()->waitForScan(std::chrono::seconds(60)));
        }
    }
    ~Instance() { header.setPlugInUI(nullptr, nullptr, -1); }

    IVekPlugIn& plugIn() { return *rig.plugIn; }
    void set(const char (&id)[5], double value)
    {
        const int index = rig.plugIn->getParameterIndex(fourCC(id));
        rig.plugIn->setParameterValue(index, value);
        header.parameterChanged(index, value);
    }
    double get(const char (&id)[5]) { return rig.plugIn->getParameterValueById(fourCC(id)); }

    grolttest::PlugInRig rig;
    TestEditor editor;
    ZvShellPlugInViewHeader header;
};

// Runs queued messages until `done` holds; false when it never does within `limitMs` milliseconds (a count
// of messages runs out at once when what it waits for comes from a busy X server or process).
template <typename F>
bool pumpUntil(F done, int limitMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limitMs;
    while (!done() && juce::Time::getMillisecondCounterHiRes() < deadline)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::yield();
    return done();
}

// The first component of type T on the desktop, at any depth, that `accept` takes (any without one).
template <typename T>
T* findOnDesktop(const std::function<bool(T&)>& accept = {})
{
    std::function<T*(juce::Component&)> search = [&](juce::Component& c) -> T* {
        if (auto* t = dynamic_cast<T*>(&c); t != nullptr && (!accept || accept(*t)))
            return t;
        for (auto* child : c.getChildren())
            if (T* found = search(*child))
                return found;
        return nullptr;
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (T* found = search(*desktop.getComponent(i)))
            return found;
    return nullptr;
}
}
