/*
 * Paints and drags one parameter, and records what it is told so that a test can read it back. A
 * drag sends values out through the controller, and the bar moves when a value comes back through
 * ParameterChanged, not when the mouse does. A listener registered with the environment clears the
 * plug-in pointer if the plug-in goes first, so the code here tests that pointer before using it.
 */
#include "tests/shells/gui/TestPlugInEditor.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInEnvironment.h"
#include "core/framework/VekParameterHandler.h"
#include "core/framework/IZvParameterController.h"
#include "core/framework/IZvPlugInUIHost.h"

#include <atomic>

namespace
{
std::atomic<int> live{0};

// Holds the editor by reference, so it must be off the environment's list before the editor is
// gone.
class GoingAwayHandler final : public VekParameterHandler
{
public:
    GoingAwayHandler(IVekPlugIn* plugIn, IZvPlugInUI& owner) : VekParameterHandler(plugIn), editor(owner) {}
    void plugInGoingAway() override { editor.PlugInGoingAway(); }

private:
    IZvPlugInUI& editor;
};
}

TestPlugInEditor::TestPlugInEditor(IVekPlugIn* edited, IVekPlugInEnvironment* env) : plugIn(edited), environment(env)
{
    // With either one null no handler is made, and the destructor reads the null handler as
    // "nothing was registered".
    if (environment != nullptr && plugIn != nullptr)
    {
        handler = std::make_unique<GoingAwayHandler>(plugIn, *this);
        environment->addListener(handler.get());
    }
    setSize(400, 200);
    setOpaque(true);
    ++live;
}

TestPlugInEditor::~TestPlugInEditor()
{
    // Must happen in the body: the handler is a member and is freed right after it, while the
    // environment was given its raw pointer.
    if (handler != nullptr)
        environment->removeListener(handler.get());
    if (plugIn != nullptr)
        plugIn->editorGoingAway(this);
    --live;
}

IZvPlugInUI* TestPlugInEditor::make(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment)
{
    return new TestPlugInEditor(plugIn, environment);
}

int TestPlugInEditor::liveCount() { return live.load(); }

bool TestPlugInEditor::Initialize()
{
    ++initializeCount;
    return true;
}

void TestPlugInEditor::ParameterChanged(int index, double value)
{
    changes.emplace_back(index, value);
    // The change is recorded even after the plug-in has gone; only the bar needs the plug-in, to
    // turn the value into 0 to 1.
    if (plugIn != nullptr && index == plugIn->getParameterIndex(kDragged))
    {
        shownValue = plugIn->valueToNormalized(index, value);
        repaint();
    }
}

void TestPlugInEditor::ParametersChanged(int count, const std::int32_t* indices, const double* values)
{
    for (int i = 0; i < count; ++i)
        ParameterChanged(indices[i], values[i]);
}

void TestPlugInEditor::SetControlHighlightInfo(std::uint32_t id, bool on, int)
{
    highlightedId = on ? id : 0;
}

int TestPlugInEditor::GetParameterIndex(std::uint32_t id) const
{
    return plugIn == nullptr ? -1 : plugIn->getParameterIndex(id);
}

void TestPlugInEditor::resizeEditor(int width, int height)
{
    // The component has its new size before the host is called, so GetSize already answers with it
    // during that call.
    setSize(width, height);
    if (host != nullptr)
        host->setUIBounds({0, 0, width, height});
}

void TestPlugInEditor::paint(juce::Graphics& g)
{
    ++paintCount;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF203040u), 0.0f, 0.0f, juce::Colour(0xFF60A0E0u), 0.0f,
                                           float(getHeight()), false));
    g.fillAll();
    if (shownValue >= 0.0)
    {
        g.setColour(juce::Colour(0xFFFF8000u));
        // At 400 x 200 a shown value of 0.25 gives int(100.5), a bar 100 pixels long from y 90 to
        // 110.
        g.fillRect(0, getHeight() / 2 - 10, int(shownValue * getWidth() + 0.5), 20);
    }
}

void TestPlugInEditor::sendValueAt(int x)
{
    if (controller == nullptr || plugIn == nullptr)
        return;
    // A drag may leave the component, so the position is clamped: at width 400, x 100 gives 0.25
    // and x 500 gives 1. A width of 0 divides by 1 instead.
    const double normalized = juce::jlimit(0.0, 1.0, double(x) / double(juce::jmax(1, getWidth())));
    controller->setParameterValue(kDragged, plugIn->normalizedToValue(plugIn->getParameterIndex(kDragged), normalized));
}

void TestPlugInEditor::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isMiddleButtonDown())
    {
        resizeEditor(getWidth() == 400 ? 520 : 400, getHeight() == 200 ? 260 : 200);
        return;
    }
    if (controller == nullptr || plugIn == nullptr)
        return;
    if (e.mods.isRightButtonDown())
    {
        hostTookClick = controller->handleParameterMouseDown(kDragged, e);
        return;
    }
    // The flag ties the three mouse handlers together: only a press that began a gesture can send
    // values or end one.
    dragging = true;
    controller->beginParameterGesture(kDragged);
    sendValueAt(e.x);
}

void TestPlugInEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (dragging)
        sendValueAt(e.x);
}

void TestPlugInEditor::mouseUp(const juce::MouseEvent&)
{
    if (!dragging)
        return;
    // Cleared before the pointers are tested, so the drag is over even when the plug-in or
    // controller went away during it.
    dragging = false;
    if (controller != nullptr && plugIn != nullptr)
        controller->endParameterGesture(kDragged);
}
