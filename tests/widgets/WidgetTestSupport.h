#pragma once

// Shared pieces of the widget tests: the toolkit's GUI side started once per binary, a recording parameter
// controller and editor, a scripted menu presenter, an injected clock and event helpers.

#include "widgets/base/ZvClock.h"
#include "widgets/base/ZvMenuPresenter.h"
#include "widgets/base/ZvWidget.h"

#include "core/framework/IZvParameterController.h"
#include "core/framework/IZvPlugInUI.h"
#include "tests/support/NullPlugInUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zvwidgettest
{
constexpr std::uint32_t fourCC(const char (&s)[5])
{
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
           (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// Every call as one line of text, in order.
class RecordingController : public IZvParameterController
{
public:
    std::vector<std::string> calls;
    std::vector<double> values;
    double answer = 0.0;
    bool takesMouseDown = false;

    void updateCoefficients() override {}
    void addWidget(ZvWidget*) override { calls.push_back("add"); }
    void removeWidget(ZvWidget*) override { calls.push_back("remove"); }
    void setMode(int mode) override { calls.push_back("mode " + std::to_string(mode)); }
    int getMode() const override { return 0; }
    bool handleParameterMouseDown(std::uint32_t, const juce::MouseEvent&) override { return takesMouseDown; }
    void setParameterValue(std::uint32_t id, double value) override;
    double getParameterValue(std::uint32_t) override { return answer; }
    void beginParameterGesture(std::uint32_t id) override;
    void endParameterGesture(std::uint32_t id) override;
    void restorePreset(const ZvGenericPreset&) override {}
    void loadPreset(const ZvGenericPreset&, bool) override {}
    ZvGenericPreset* capturePreset() override { return nullptr; }
    ZvGenericPreset* getFactoryDefaultPreset() override { return nullptr; }
    ZvGenericPreset* adaptPreset(const ZvGenericPreset&) override { return nullptr; }
    void setFactoryDefault() override {}
    const std::set<std::uint32_t>* getCompareExcludedIds() const override { return nullptr; }
    void reservedPresetOperation() override {}

    // Only the gesture and value lines (no add/remove/mode).
    std::vector<std::string> hostCalls() const;
    int count(const std::string& prefix) const;
};

// An editor component that records what widgets ask of it.
class RecordingEditor : public juce::Component, public NullPlugInUI
{
public:
    std::vector<std::string> calls;
    bool accept = true;
    double replaceWith = -1.0;

    int GetParameterIndex(std::uint32_t id) const override { return static_cast<int>(id & 0xff); }
    void BeginParameterEdit(int index) override { calls.push_back("begin edit " + std::to_string(index)); }
    void EndParameterEdit(int index) override { calls.push_back("end edit " + std::to_string(index)); }
    bool WillSetParameterValue(std::uint32_t, double& value) override;
    void DidSetParameterValue(std::uint32_t, double value) override;
};

// Records the menu it was asked to show and answers a scripted id.
class ScriptedMenuPresenter : public ZvMenuPresenter
{
public:
    ScriptedMenuPresenter() { ZvMenuPresenter::set(this); }
    ~ScriptedMenuPresenter() override { ZvMenuPresenter::set(nullptr); }
    void show(const juce::PopupMenu& menu, juce::Component*, int initialId, std::function<void(int)> done) override;

    int answer = 0;
    int shown = 0;
    int lastInitialId = 0;
    std::vector<std::string> lastItems; // "id text [ticked] [disabled]" or "-" for separators
};

// A clock the test moves by hand.
class ManualClock
{
public:
    ManualClock() { ZvClock::setSource([this] { return now; }); }
    ~ManualClock() { ZvClock::setSource({}); }
    double now = 1000.0;
};

// Mouse events on a component (positions in its coordinates).
juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {},
                         double eventMs = 0.0, double downMs = 0.0, juce::Point<float> downPos = {-1, -1},
                         int clicks = 1);
juce::MouseWheelDetails wheel(float dy, float dx = 0.0f);
// Paints a component (and its children) into a new image at the given scale.
juce::Image paintToImage(juce::Component& c, float scale = 1.0f, juce::Colour background = juce::Colours::transparentBlack);
// Captures what a call prints on the standard output.
std::string captureStdout(const std::function<void()>& run);
// Delivers X and toolkit messages until `done` holds; false when it never does within 20 s.
bool pumpUntil(const std::function<bool()>& done);
} // namespace zvwidgettest
