/*
 * Plays the host's side for the editor tests: a frame, a component handler and a context menu that
 * write down what the plug-in asks of them and answer as the test's switches say. The switches
 * decide which interfaces queryInterface hands out, so one object can act as hosts of different
 * abilities. The toolkit and module objects live across tests and are taken down once, after the
 * last one.
 */
#include "tests/shells/gui/ShellGuiTestSupport.h"

#include "core/framework/ZvModuleConstants.h"
#include "widgets/style/ZvLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace shellgui
{
tresult PLUGIN_API TestFrame::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr || iid == nullptr)
        return kInvalidArgument;
    ZV_VST3_QUERY_INTERFACE(iid, obj, IPlugFrame, IPlugFrame)
    if (offerRunLoop)
    {
        // Reached only with the switch on; otherwise the request goes on to the base class, as
        // with a host that has no run loop.
        ZV_VST3_QUERY_INTERFACE(iid, obj, Linux::IRunLoop, Linux::IRunLoop)
    }
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API TestFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    // Noted before the answer is chosen, so refused requests are counted too.
    requests.push_back(*newSize);
    if (!answerWithOnSize)
        return kResultFalse;
    // onSize takes a pointer it may write through, so it gets a copy and the caller's rectangle
    // stays as it was. The view receives this call while its own resizeView call is still running.
    ViewRect given = *newSize;
    return view->onSize(&given);
}

tresult PLUGIN_API TestFrame::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    handlers.emplace_back(handler, fd);
    return kResultTrue;
}

tresult PLUGIN_API TestFrame::unregisterEventHandler(Linux::IEventHandler* handler)
{
    // Removes every entry of the handler, since one handler may be registered with several
    // descriptors. An unknown handler also gets kResultTrue.
    std::erase_if(handlers, [handler](const auto& h) { return h.first == handler; });
    return kResultTrue;
}

tresult PLUGIN_API TestComponentHandler::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr || iid == nullptr)
        return kInvalidArgument;
    ZV_VST3_QUERY_INTERFACE(iid, obj, IComponentHandler, IComponentHandler)
    if (offersMenus)
    {
        ZV_VST3_QUERY_INTERFACE(iid, obj, IComponentHandler3, IComponentHandler3)
    }
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API TestComponentHandler::beginEdit(ParamID id)
{
    edits.push_back("begin " + std::to_string(id));
    return kResultOk;
}

tresult PLUGIN_API TestComponentHandler::performEdit(ParamID id, ParamValue)
{
    // Only the parameter id is noted, not the value, so repeated steps of one drag give equal
    // entries that foldedEdits() can merge.
    edits.push_back("perform " + std::to_string(id));
    return kResultOk;
}

tresult PLUGIN_API TestComponentHandler::endEdit(ParamID id)
{
    edits.push_back("end " + std::to_string(id));
    return kResultOk;
}

namespace
{
class TestMenu final : public FObject, public IContextMenu
{
public:
    explicit TestMenu(TestComponentHandler& owner) : handler(owner) {}
    ZV_VST3_OBJECT_METHODS(TestMenu, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        ZV_VST3_QUERY_INTERFACE(iid, obj, IContextMenu, IContextMenu)
        return FObject::queryInterface(iid, obj);
    }
    int32 PLUGIN_API getItemCount() override { return 0; }
    tresult PLUGIN_API getItem(int32, Item&, IContextMenuTarget**) override { return kResultFalse; }
    tresult PLUGIN_API addItem(const Item&, IContextMenuTarget*) override { return kResultOk; }
    tresult PLUGIN_API removeItem(const Item&, IContextMenuTarget*) override { return kResultOk; }
    tresult PLUGIN_API popup(UCoord, UCoord) override
    {
        ++handler.menusShown;
        return kResultOk;
    }

private:
    // A plain reference: the handler has to outlive each menu it made.
    TestComponentHandler& handler;
};
}

IContextMenu* PLUGIN_API TestComponentHandler::createContextMenu(IPlugView*, const ParamID* id)
{
    // All bits set marks a menu asked for without a parameter, which keeps it apart from parameter
    // 0.
    menuParameter = id != nullptr ? *id : 0xFFFFFFFFu;
    // The new object starts with one reference, which passes to the caller; the caller's release
    // deletes the menu.
    return new TestMenu(*this);
}

std::vector<std::string> TestComponentHandler::foldedEdits() const
{
    // Merges only neighbouring equal "perform" entries: begin 5, perform 5, perform 5, end 5
    // becomes begin 5, perform 5, end 5. Repeated begins or ends stay, so an unbalanced edit still
    // shows.
    std::vector<std::string> folded;
    for (const std::string& e : edits)
        if (folded.empty() || folded.back() != e || e.rfind("perform", 0) != 0)
            folded.push_back(e);
    return folded;
}
}

namespace
{
// The toolkit's objects go at the end of the run, as at module exit.
class ToolkitTeardown final : public testing::Environment
{
public:
    void TearDown() override
    {
        // The message manager goes last, because objects deleted before it may still use it in
        // their destructors.
        ZvLookAndFeel::releaseDefault();
        releaseModuleObjects();
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
};
// Registered while globals are set up, before main runs the tests. GoogleTest owns the object and
// deletes it, so nothing here may.
[[maybe_unused]] testing::Environment* const teardown = testing::AddGlobalTestEnvironment(new ToolkitTeardown);
}
