/*
 * Reads, writes and gestures fetch the plug-in from the editor each time, so once detach() has
 * cleared the pointers a read answers 0.5 and the rest does nothing. The parameter index, looked
 * up once at construction, picks the path: a negative index means the blend is set directly and no
 * parameter edit is announced.
 */
#include "editor/header/ZvSnapshotBlendParameterProxy.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IZvPlugInUI.h"
#include "editor/header/ZvShellPlugInViewHeader.h"
#include "core/text/ZvTextUtilities.h"

namespace
{
IVekPlugIn* plugInOf(IZvPlugInUI* ui)
{
    return ui != nullptr ? ui->GetPlugIn() : nullptr;
}
}

ZvSnapshotBlendParameterProxy::ZvSnapshotBlendParameterProxy(ZvShellPlugInViewHeader& h)
    : header(&h), plugInUI(h.plugInUI)
{
    if (IVekPlugIn* p = plugInOf(plugInUI))
        blendIndex = p->getParameterIndex(fourCC("abBl"));
}

ZvSnapshotBlendParameterProxy::~ZvSnapshotBlendParameterProxy()
{
    // Clears the header's pointer only if it still names this proxy, so a newer one is left in
    // place.
    if (header != nullptr && header->blendProxy == this)
        header->blendProxy = nullptr;
}

void ZvSnapshotBlendParameterProxy::detach()
{
    header = nullptr;
    plugInUI = nullptr;
    valueChangedCallback = nullptr;
}

double ZvSnapshotBlendParameterProxy::getValue()
{
    IVekPlugIn* p = plugInOf(plugInUI);
    return p != nullptr ? static_cast<double>(p->getSnapshotBlend(0)) : 0.5;
}

void ZvSnapshotBlendParameterProxy::setValue(double value)
{
    IVekPlugIn* p = plugInOf(plugInUI);
    if (p == nullptr)
        return;
    // Without the parameter, both blend positions get the same value.
    if (blendIndex >= 0)
        p->setParameterValue(blendIndex, value);
    else
        p->setSnapshotBlend(static_cast<float>(value), static_cast<float>(value));
}

void ZvSnapshotBlendParameterProxy::beginGesture()
{
    if (IVekPlugIn* p = plugInOf(plugInUI))
        p->beginUndoGroup();
    if (blendIndex >= 0 && plugInUI != nullptr)
        plugInUI->BeginParameterEdit(blendIndex);
}

void ZvSnapshotBlendParameterProxy::endGesture()
{
    // Closes in reverse order of beginGesture(), so the parameter edit lies inside the undo group.
    if (blendIndex >= 0 && plugInUI != nullptr)
        plugInUI->EndParameterEdit(blendIndex);
    if (IVekPlugIn* p = plugInOf(plugInUI))
        p->endUndoGroup();
}

void ZvSnapshotBlendParameterProxy::setValueChangedCallback(std::function<void(double)> callback)
{
    valueChangedCallback = std::move(callback);
}

void ZvSnapshotBlendParameterProxy::valueChanged(double value)
{
    if (valueChangedCallback)
        valueChangedCallback(value);
}
