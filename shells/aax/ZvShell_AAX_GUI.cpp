/*
 * Connects the host's editor calls to the shell's view, and the view's questions and edits back to
 * the host. Host calls create, attach, measure and detach the view, and the timer call drives both
 * the view and the toolkit's message queue. Edits and gestures leave through the effect parameters
 * object, while ParameterUpdated reads the current value from the plug-in and shows it. Open
 * gestures must end before the view is detached or deleted.
 */
#include "shells/aax/ZvShell_AAX_GUI.h"

#include "core/framework/IVekPlugIn.h"
#include "core/text/ZvTextUtilities.h"
#include "shells/aax/ZvShell_EffectParameters.h"
#include "shells/gui/ZvSharedTooltipWindow.h"
#include "shells/gui/ZvShell_ViewComponent.h"
#include "shells/gui/ZvX11Connection.h"
#include "shells/gui/ZvX11WindowResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
constexpr AAX_CTypeID kPlugInPointerBlock = 0x76656B50; // 'vekP'
// Caps the loop in TimerWakeup, so that a queue which keeps refilling cannot hold up the host's
// timer call; what is left waits for the next one.
constexpr int kMaxMessagesPerWakeup = 64;

// The channel count of the controller's stem format; 0 without one.
int stemChannels(AAX_IController* controller, AAX_Result (AAX_IController::*stem)(AAX_EStemFormat*) const)
{
    AAX_EStemFormat format = 0;
    if (controller == nullptr || (controller->*stem)(&format) != AAX_SUCCESS)
        return 0;
    return AAX_StemFormatChannelCount(format);
}

std::string parameterIdText(std::uint32_t id)
{
    // The result is a std::string, so it outlives this buffer. Callers take c_str() of the
    // temporary, which lives until the host call it is passed to returns.
    char text[5];
    return fourCCToText(id, text);
}
}

AAX_CEffectGUI* ZvShell_AAX_GUI::Create()
{
    // No exception may cross into the host, which reaches this function through the pointer from
    // effectFactory.
    try
    {
        return new ZvShell_AAX_GUI();
    }
    catch (...)
    {
        return nullptr;
    }
}

ZvShell_AAX_GUI::ZvShell_AAX_GUI()
{
    // Comes ahead of acquire because JUCE windows need the message manager. The destructor pairs
    // acquire with release.
    juce::MessageManager::getInstance();
    ZvSharedTooltipWindow::forAax().acquire();
}

ZvShell_AAX_GUI::~ZvShell_AAX_GUI()
{
    // Only an owned view is taken down here. Its gestures end first, then it leaves the desktop,
    // and only then is it dropped, all before this editor gives up its share of the tooltip
    // window.
    if (ZvShell_ViewComponent* view = getViewComponent(); view != nullptr && ownsViewComponent())
    {
        view->endOpenGestures();
        if (view->isOnDesktop())
            removeFromDesktopFreeingColormap(*view);
        setViewComponent(nullptr);
    }
    ZvSharedTooltipWindow::forAax().release();
}

ZvShell_EffectParameters* ZvShell_AAX_GUI::effect() const
{
    // Null both without a parameters object and with one of another class. Callers test for it,
    // and getPlugIn then falls back on custom data.
    return dynamic_cast<ZvShell_EffectParameters*>(GetEffectParameters());
}

AAX_Result ZvShell_AAX_GUI::Uninitialize()
{
    if (ZvShell_ViewComponent* view = getViewComponent())
        view->endOpenGestures();
    return AAX_CEffectGUI::Uninitialize();
}

void ZvShell_AAX_GUI::CreateViewContents()
{
    if (getViewComponent() == nullptr)
        createViewComponent();
}

void ZvShell_AAX_GUI::CreateViewContainer()
{
    ZvShell_ViewComponent* view = getViewComponent();
    void* window = GetViewContainerPtr();
    if (view == nullptr || window == nullptr || GetViewContainerType() != AAX_eViewContainer_Type_HWND)
        return;
    view->setTopLeftPosition(0, 0);
    ZvX11Connection::prepareToolkitDisplay();
    // Style flags 0 ask for a bare window without a title bar; the second argument makes it a
    // child of the host's window.
    view->addToDesktop(0, window);
    view->setVisible(true);
    view->grabKeyboardFocus();
}

void ZvShell_AAX_GUI::DeleteViewContainer()
{
    ZvShell_ViewComponent* view = getViewComponent();
    if (view == nullptr)
        return;
    // Runs even when the view is not on the desktop. The view itself is kept, so a later
    // CreateViewContainer can attach it again.
    view->endOpenGestures();
    if (view->isOnDesktop())
        removeFromDesktopFreeingColormap(*view);
}

AAX_Result ZvShell_AAX_GUI::NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t size)
{
    std::printf("ZvShell_AAX_GUI::Notification(%d, %p, %d)\n", int(type), data, int(size));
    ZvShell_ViewComponent* view = getViewComponent();
    if (type == AAX_eNotificationEvent_ViewSize && view != nullptr && data != nullptr && size >= sizeof(AAX_Point))
    {
        AAX_Point offered;
        std::memcpy(&offered, data, sizeof offered);
        // Non-finite values are dropped because they have no int value. The clamp turns -5 into 0
        // and 40000 into 32767. Width is passed first, the reverse of the order in the point.
        if (std::isfinite(offered.vert) && std::isfinite(offered.horz))
            view->setHostViewSize(juce::jlimit(0, 32767, int(offered.horz)), juce::jlimit(0, 32767, int(offered.vert)));
    }
    return AAX_SUCCESS;
}

AAX_Result ZvShell_AAX_GUI::GetViewSize(AAX_Point* size) const
{
    ZvShell_ViewComponent* view = getViewComponent();
    if (view == nullptr || size == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    size->vert = float(view->getHeight());
    size->horz = float(view->getWidth());
    return AAX_SUCCESS;
}

AAX_Result ZvShell_AAX_GUI::TimerWakeup()
{
    if (ZvShell_ViewComponent* view = getViewComponent())
        view->timerWakeup();
    // Does not create a manager, since that would tie the toolkit to whichever thread calls. The
    // queue is emptied on the message thread alone, and the argument true makes the dispatch
    // return false instead of waiting when nothing is pending.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && manager->isThisTheMessageThread())
        for (int i = 0; i < kMaxMessagesPerWakeup && juce::dispatchNextMessageOnSystemQueue(true); ++i)
        {
        }
    return AAX_SUCCESS;
}

AAX_Result ZvShell_AAX_GUI::ParameterUpdated(AAX_CParamID id)
{
    ZvShell_ViewComponent* view = getViewComponent();
    IVekPlugIn* plugIn = getPlugIn();
    if (view == nullptr || plugIn == nullptr || id == nullptr || std::strlen(id) < 4)
        return AAX_SUCCESS;
    if (IZvPlugInUI* shown = view->getPlugInUI())
    {
        const int index = plugIn->getParameterIndex(parameterIdFromName(id));
        // The notice carries no value, so the current one is read from the plug-in. A negative
        // index means the plug-in does not know the id, and the editor is not told.
        if (index >= 0)
            shown->ParameterChanged(index, plugIn->getParameterValue(index));
    }
    return AAX_SUCCESS;
}

AAX_Result ZvShell_AAX_GUI::SetControlHighlightInfo(AAX_CParamID id, AAX_CBoolean on, AAX_EHighlightColor colour)
{
    if (ZvShell_ViewComponent* view = getViewComponent())
        view->setControlHighlightInfo(id, on != 0, int(colour));
    return AAX_SUCCESS;
}

void ZvShell_AAX_GUI::updateCoefficients()
{
    if (ZvShell_EffectParameters* parameters = effect())
    {
        parameters->requestCoefficients();
        parameters->GenerateCoefficients();
    }
}

IVekPlugIn* ZvShell_AAX_GUI::getPlugIn()
{
    if (ZvShell_EffectParameters* parameters = effect())
        return parameters->getPlugIn();
    // A parameters object of another class can still supply the plug-in through a custom data
    // block that holds one pointer. The block must be exactly pointer-sized, or its content is not
    // used.
    AAX_CEffectParameters* other = GetEffectParameters();
    if (other == nullptr)
        return nullptr;
    void* pointer = nullptr;
    std::uint32_t written = 0;
    if (other->GetCustomData(kPlugInPointerBlock, sizeof pointer, &pointer, &written) != AAX_SUCCESS
        || written != sizeof pointer)
        return nullptr;
    return static_cast<IVekPlugIn*>(pointer);
}

bool ZvShell_AAX_GUI::setViewContainerSize(int height, int width)
{
    AAX_IViewContainer* container = GetViewContainer();
    if (container == nullptr)
        return false;
    // The point holds the vertical size first: 600 high by 800 wide is {600, 800}.
    AAX_Point size{float(height), float(width)};
    const AAX_Result result = container->SetViewSize(size);
    std::printf("ZvShell_AAX_GUI::setViewContainerSize result = %d\n", int(result));
    return result == AAX_SUCCESS;
}

void ZvShell_AAX_GUI::setTooltipsEnabled(bool on) { ZvSharedTooltipWindow::forAax().setEnabled(on); }

double ZvShell_AAX_GUI::getSampleRate()
{
    double rate = 0.0;
    // The negated comparison rejects NaN as well as zero and negative rates, and isfinite rejects
    // infinity. The controller test stands first so that the call is not made on null.
    if (AAX_IController* controller = GetController(); controller == nullptr
        || controller->GetSampleRate(&rate) != AAX_SUCCESS || !(rate > 0.0) || !std::isfinite(rate))
        return 44100.0;
    return rate;
}

double ZvShell_AAX_GUI::getTempo()
{
    double tempo = 0.0;
    // The same tests as for the rate. The fallback keeps the result finite and above zero, so
    // callers can divide by it.
    if (AAX_ITransport* transport = GetTransport(); transport == nullptr
        || transport->GetCurrentTempo(&tempo) != AAX_SUCCESS || !(tempo > 0.0) || !std::isfinite(tempo))
        return 120.0;
    return tempo;
}

int ZvShell_AAX_GUI::getNumInputChannels() { return stemChannels(GetController(), &AAX_IController::GetInputStemFormat); }

int ZvShell_AAX_GUI::getNumOutputChannels()
{
    return stemChannels(GetController(), &AAX_IController::GetOutputStemFormat);
}

bool ZvShell_AAX_GUI::handleParameterMouseDown(std::uint32_t parameterId, const juce::MouseEvent& event)
{
    AAX_IViewContainer* container = GetViewContainer();
    if (container == nullptr)
        return false;
    std::uint32_t modifiers = 0;
    // When the host cannot report its modifier keys the press is still offered to it, with no keys
    // set; the right button is added from the toolkit's event.
    if (container->GetModifiers(&modifiers) != AAX_SUCCESS)
        modifiers = 0;
    if (event.mods.isRightButtonDown())
        modifiers |= AAX_eModifiers_SecondaryButton;
    return container->HandleParameterMouseDown(parameterIdText(parameterId).c_str(), modifiers) == AAX_SUCCESS;
}

void ZvShell_AAX_GUI::setParameterValue(std::uint32_t parameterId, double value)
{
    // With a parameters object of another class the edit is dropped, whereas the gesture calls
    // below go through the base class and still work.
    if (ZvShell_EffectParameters* parameters = effect())
        parameters->reportValueToHost(parameterId, value);
}

double ZvShell_AAX_GUI::getParameterValue(std::uint32_t parameterId)
{
    IVekPlugIn* plugIn = getPlugIn();
    if (plugIn == nullptr)
        return 0.0;
    const int index = plugIn->getParameterIndex(parameterId);
    // An unknown id reads as 0.0, just as a missing plug-in does, so callers cannot tell either
    // from a real zero.
    return index >= 0 ? plugIn->getParameterValue(index) : 0.0;
}

void ZvShell_AAX_GUI::beginParameterGesture(std::uint32_t parameterId)
{
    if (AAX_CEffectParameters* parameters = GetEffectParameters())
        parameters->TouchParameter(parameterIdText(parameterId).c_str());
}

void ZvShell_AAX_GUI::endParameterGesture(std::uint32_t parameterId)
{
    if (AAX_CEffectParameters* parameters = GetEffectParameters())
        parameters->ReleaseParameter(parameterIdText(parameterId).c_str());
}
