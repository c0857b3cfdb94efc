#pragma once

// Fixtures of the shell view and VST3 editor window tests: a message loop pumped on the test thread, a glue
// that records what the view asks of its format, a VST3 frame with a run loop, a component handler that
// records edits and offers a context menu, and the test editor installed as the product's editor.

#include "core/product/ZvGrolt_PlugInType.h"
#include "platform/vst3/ZvVst3Platform.h"
#include "shells/gui/ZvShell_GUI.h"
#include "tests/shells/gui/TestPlugInEditor.h"
#include "tests/shells/gui/ToolkitPump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace shellgui
{
// The test editor is the product's editor while one lives.
struct TestEditorScope
{
    TestEditorScope() { setGroltEditorFactory(TestPlugInEditor::make); }
    ~TestEditorScope() { setGroltEditorFactory(nullptr); }
};

// A glue over one plug-in, recording every request.
class RecordingGlue final : public ZvShell_GUI
{
public:
    IVekPlugIn* plugIn = nullptr;
    std::vector<std::pair<int, int>> containerSizes;
    std::vector<bool> tooltipSwitches;
    std::vector<std::string> edits;

    IVekPlugIn* getPlugIn() override { return plugIn; }
    bool setViewContainerSize(int height, int width) override
    {
        containerSizes.emplace_back(height, width);
        return true;
    }
    void setTooltipsEnabled(bool on) override { tooltipSwitches.push_back(on); }
    double getSampleRate() override { return 48000.0; }
    double getTempo() override { return 120.0; }
    int getNumInputChannels() override { return 2; }
    int getNumOutputChannels() override { return 2; }
    void setParameterValue(std::uint32_t id, double) override { edits.push_back("set " + std::to_string(id)); }
    void parameterChangedByHost(std::uint32_t, double) override {}
    double getParameterValue(std::uint32_t) override { return 0.0; }
    void beginParameterGesture(std::uint32_t id) override { edits.push_back("begin " + std::to_string(id)); }
    void endParameterGesture(std::uint32_t id) override { edits.push_back("end " + std::to_string(id)); }
};

// A host's frame: records resize requests (answering with onSize, as hosts do, unless it refuses) and offers
// a run loop whose handlers the test pumps.
class TestFrame final : public Steinberg::FObject, public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    ZV_VST3_OBJECT_METHODS(TestFrame, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler*,
                                                Steinberg::Linux::TimerInterval) override
    {
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler*) override
    {
        return Steinberg::kResultTrue;
    }

    std::vector<Steinberg::ViewRect> requests;
    bool offerRunLoop = true;
    bool answerWithOnSize = true;
    std::vector<std::pair<Steinberg::Linux::IEventHandler*, int>> handlers;
};

// The host's component handler: records edits as "begin 3", "perform 3", "end 3"; with menus on it also
// offers IComponentHandler3 and counts the context menus shown.
class TestComponentHandler final : public Steinberg::FObject,
                                   public Steinberg::Vst::IComponentHandler,
                                   public Steinberg::Vst::IComponentHandler3
{
public:
    ZV_VST3_OBJECT_METHODS(TestComponentHandler, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
    Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu(Steinberg::IPlugView* view,
                                                               const Steinberg::Vst::ParamID* id) override;

    // The edits with repeated performs folded into one.
    std::vector<std::string> foldedEdits() const;
    std::vector<std::string> edits;
    bool offersMenus = true;
    int menusShown = 0;
    Steinberg::Vst::ParamID menuParameter = 0xFFFFFFFFu;
};
}
