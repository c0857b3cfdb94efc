#pragma once

// The description interfaces a host hands to the module's description entry. The host implements them and
// owns every object it hands out; the module only calls them. Thread: the host's loading thread.

#include "platform/aax/AAX_Types.h"

// A function registered with a descriptor; cast back to its own type before it is called.
using AAX_CProcPtr = void (*)();

// The algorithm's procedures over the host's instance records (contexts of the component's layout).
// Process: every record from first to end (one past the last). Audio thread.
using AAX_CProcessProc = void (*)(void* const inInstancesBegin[], const void* inInstancesEnd);
// Instance initialisation (action: AAX_EComponentInstanceInitAction); the host's instance thread.
using AAX_CInstanceInitProc = AAX_Result (*)(const void* inInstance, AAX_EComponentInstanceInitAction action);
using AAX_CBackgroundProc = AAX_Result (*)();

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty(AAX_CPropertyID property, std::int32_t value) = 0;
    virtual AAX_Result AddPropertyWithIDArray(AAX_CPropertyID property, const AAX_SIDTriad* ids,
                                              std::uint32_t count) = 0;
};

class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;
    // Forgets everything described so far (the descriptor can describe the next component).
    virtual AAX_Result Clear() = 0;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t packetSize, std::int32_t portType) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t size, std::int32_t options) = 0;
    virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIds, std::uint32_t count) = 0;
    // A new property map owned by the host; nullptr when none can be made.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc process, AAX_IPropertyMap* properties,
                                             AAX_CInstanceInitProc instanceInit,
                                             AAX_CBackgroundProc background) = 0;
};

class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    // Takes a copy of what the component descriptor holds now.
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result SetProperties(AAX_IPropertyMap* properties) = 0;
    virtual AAX_Result AddCategory(std::uint32_t categoryBits) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddProcPtr(AAX_CProcPtr proc, AAX_CProcPtrID id) = 0;
    virtual AAX_Result AddResourceInfo(std::int32_t resourceType, const char* fileName) = 0;
    virtual AAX_Result AddMeterDescription(AAX_CTypeID meterId, const char* name, AAX_IPropertyMap* properties) = 0;
};

// The host's assertion service.
class AAX_IHostServices
{
public:
    virtual ~AAX_IHostServices() = default;
    virtual AAX_Result HandleAssertFailure(const char* source, const char* condition) = 0;
};

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;
    // A new effect descriptor owned by the host; nullptr when none can be made.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* effect) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    // The host's services; nullptr when it offers none.
    virtual AAX_IHostServices* GetHostServices() = 0;
};
