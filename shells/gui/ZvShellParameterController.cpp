/*
 * Forwards values and clicks to the glue unchanged, but filters gestures through a map from
 * parameter id to nesting depth. The glue must outlive this object, because the destructor still
 * sends ends through it.
 */
#include "shells/gui/ZvShellParameterController.h"

#include "shells/gui/ZvShell_GUI.h"

ZvShellParameterController::ZvShellParameterController(ZvShell_GUI* owner) : glue(owner) {}

ZvShellParameterController::~ZvShellParameterController() { endOpenGestures(); }

void ZvShellParameterController::updateCoefficients() { glue->updateCoefficients(); }

bool ZvShellParameterController::handleParameterMouseDown(std::uint32_t parameterId, const juce::MouseEvent& event)
{
    return glue->handleParameterMouseDown(parameterId, event);
}

void ZvShellParameterController::setParameterValue(std::uint32_t parameterId, double value)
{
    glue->setParameterValue(parameterId, value);
}

double ZvShellParameterController::getParameterValue(std::uint32_t parameterId)
{
    return glue->getParameterValue(parameterId);
}

void ZvShellParameterController::beginParameterGesture(std::uint32_t parameterId)
{
    // Begin, begin, end, end on one id takes the depth through 1, 2, 1, 0 and sends one begin and
    // one end.
    if (openGestures[parameterId]++ == 0)
        glue->beginParameterGesture(parameterId);
}

void ZvShellParameterController::endParameterGesture(std::uint32_t parameterId)
{
    const auto open = openGestures.find(parameterId);
    if (open == openGestures.end())
        return;
    if (--open->second > 0)
        return;
    openGestures.erase(open);
    glue->endParameterGesture(parameterId);
}

void ZvShellParameterController::endOpenGestures()
{
    while (!openGestures.empty())
    {
        const std::uint32_t id = openGestures.begin()->first;
        // Erased before the glue is called, so an end for this id arriving during that call is not
        // sent twice.
        openGestures.erase(openGestures.begin());
        glue->endParameterGesture(id);
    }
}
