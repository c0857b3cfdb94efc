#pragma once

// Base of an effect's editor object. The host creates one per open editor through the registered factory,
// initialises it with the instance's data model object and host interfaces (which makes the view's contents),
// hands it its window (a container; null takes the window away) and wakes it on a timer. Every operation
// runs on the host's user-interface thread. Counts as a live object of the module.

#include "platform/aax/AAX_IHostInterfaces.h"
#include "platform/aax/AAX_IViewContainer.h"

class AAX_CEffectParameters;

class AAX_CEffectGUI
{
public:
    AAX_CEffectGUI();
    virtual ~AAX_CEffectGUI();
    AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

    // Stores the data model object and host interfaces (none owned; any may be null), then CreateViewContents.
    AAX_Result Initialize(AAX_CEffectParameters* effectParameters, AAX_IController* controller,
                          AAX_ITransport* transport);
    // Takes the window away (DeleteViewContainer) and forgets the host's objects.
    virtual AAX_Result Uninitialize();
    // A container: kept, then CreateViewContainer. Null: DeleteViewContainer, then the old one is forgotten.
    AAX_Result SetViewContainer(AAX_IViewContainer* container);

    virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t size);
    virtual AAX_Result GetViewSize(AAX_Point* size) const;
    virtual AAX_Result TimerWakeup() { return AAX_SUCCESS; }
    virtual AAX_Result ParameterUpdated(AAX_CParamID) { return AAX_SUCCESS; }
    virtual AAX_Result SetControlHighlightInfo(AAX_CParamID, AAX_CBoolean, AAX_EHighlightColor)
    {
        return AAX_SUCCESS;
    }

protected:
    virtual void CreateViewContents() {}
    virtual void CreateViewContainer() {}
    virtual void DeleteViewContainer() {}

    AAX_CEffectParameters* GetEffectParameters() const { return effectParameters; }
    AAX_IController* GetController() const { return controller; }
    AAX_ITransport* GetTransport() const { return transport; }
    AAX_IViewContainer* GetViewContainer() const { return container; }
    std::int32_t GetViewContainerType() const;
    void* GetViewContainerPtr() const;

private:
    AAX_CEffectParameters* effectParameters = nullptr;
    AAX_IController* controller = nullptr;
    AAX_ITransport* transport = nullptr;
    AAX_IViewContainer* container = nullptr;
};
