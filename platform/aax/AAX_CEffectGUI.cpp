/*
 * Holds the host's objects for an editor and tells the derived class when to build its contents
 * and when its window comes or goes. The expected order is Initialize, SetViewContainer with a
 * window, then null or Uninitialize.
 */
#include "platform/aax/AAX_CEffectGUI.h"

#include "platform/aax/AAX_LiveObjects.h"

AAX_CEffectGUI::AAX_CEffectGUI() { aaxLiveObjects().fetch_add(1); }
// Does not call DeleteViewContainer, as the derived part is already destroyed here; the window has
// to be taken away earlier.
AAX_CEffectGUI::~AAX_CEffectGUI() { aaxLiveObjects().fetch_sub(1); }

AAX_Result AAX_CEffectGUI::Initialize(AAX_CEffectParameters* parameters, AAX_IController* c, AAX_ITransport* t)
{
    effectParameters = parameters;
    controller = c;
    transport = t;
    // Runs last so that an override can use the data model, controller and transport; there is no
    // container yet at this point.
    CreateViewContents();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
    // Done before the pointers are cleared, so DeleteViewContainer can still reach the host's
    // objects. Without a container the hook is not called.
    if (container != nullptr)
        SetViewContainer(nullptr);
    effectParameters = nullptr;
    controller = nullptr;
    transport = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* newContainer)
{
    if (newContainer == nullptr)
    {
        // The container is still set during the hook, so an override can detach from the old
        // window.
        DeleteViewContainer();
        container = nullptr;
        return AAX_SUCCESS;
    }
    container = newContainer;
    CreateViewContainer();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::NotificationReceived(AAX_CTypeID, const void*, std::uint32_t) { return AAX_SUCCESS; }

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point* size) const
{
    if (size == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *size = {};
    return AAX_SUCCESS;
}

std::int32_t AAX_CEffectGUI::GetViewContainerType() const
{
    return container != nullptr ? container->GetType() : AAX_eViewContainer_Type_NULL;
}

void* AAX_CEffectGUI::GetViewContainerPtr() const { return container != nullptr ? container->GetPtr() : nullptr; }
