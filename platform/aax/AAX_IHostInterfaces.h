#pragma once

// What the host offers an effect's data model and direct-data objects: its controller, the automation
// delegate, the transport and the access to an instance's private data. The host implements them.

#include "platform/aax/AAX_Types.h"

// Data-model thread.
class AAX_IController
{
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result GetSampleRate(double* rate) const = 0;
    virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const = 0;
    virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const = 0;
    virtual AAX_Result SetSignalLatency(std::int32_t samples) = 0;
    // Posts a packet to the data-in port of `field`; the host hands it to the algorithm.
    virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) = 0;
};

// Data-model thread. Ids are the effect's parameter id texts.
class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() = default;
    virtual AAX_Result RegisterParameter(AAX_CParamID id) = 0;
    virtual AAX_Result UnregisterParameter(AAX_CParamID id) = 0;
    // Asks the host to set a normalized value; the host answers with UpdateParameterNormalizedValue.
    virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) = 0;
    virtual AAX_Result PostCurrentValue(AAX_CParamID id, double normalized) = 0;
    virtual AAX_Result PostTouchRequest(AAX_CParamID id) = 0;
    virtual AAX_Result PostReleaseRequest(AAX_CParamID id) = 0;
};

// Any host thread.
class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result GetCurrentTempo(double* beatsPerMinute) const = 0;
};

// The host's access to one instance's private data fields (host timer thread).
class AAX_IPrivateDataAccess
{
public:
    virtual ~AAX_IPrivateDataAccess() = default;
    virtual AAX_Result ReadPortDirect(AAX_CFieldIndex field, std::uint32_t offset, std::uint32_t size,
                                      void* buffer) = 0;
    virtual AAX_Result WritePortDirect(AAX_CFieldIndex field, std::uint32_t offset, std::uint32_t size,
                                       const void* buffer) = 0;
};
