#pragma once

// Base of an effect's data model object. The host creates one per instance through the factory the effect
// registered, calls Initialize with its interfaces (which runs EffectInit) and every other operation on its
// data-model thread; ResetFieldData may come on the host's instance thread. The defaults answer as an effect
// with no parameters and one chunk slot would; derived effects override what they serve.
// Every object of this class counts as a live object of the module (AAX_LiveObjectCount).

#include "platform/aax/AAX_IHostInterfaces.h"
#include "platform/aax/AAX_Types.h"

class AAX_IParameter;

// Any thread: live data model and direct-data objects of the module.
int AAX_LiveObjectCount();

class AAX_CEffectParameters
{
public:
    AAX_CEffectParameters();
    virtual ~AAX_CEffectParameters();
    AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

    // Stores the host's interfaces (any may be null), then EffectInit.
    AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation,
                          AAX_ITransport* transport);
    // Forgets the host's interfaces.
    virtual AAX_Result Uninitialize();
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

    virtual AAX_Result GetNumberOfParameters(std::int32_t* count) const;
    virtual AAX_Result GetMasterBypassParameter(AAX_CString* id) const;
    virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID id, AAX_CBoolean* automatable) const;
    virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps) const;
    virtual AAX_Result GetParameterName(AAX_CParamID id, AAX_CString* name) const;
    virtual AAX_Result GetParameterNameOfLength(AAX_CParamID id, AAX_CString* name, std::int32_t length) const;
    virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const;
    virtual AAX_Result SetParameterDefaultNormalizedValue(AAX_CParamID id, double value);
    virtual AAX_Result GetParameterType(AAX_CParamID id, std::int32_t* type) const;
    virtual AAX_Result GetParameterOrientation(AAX_CParamID id, std::int32_t* orientation) const;
    virtual AAX_Result GetParameter(AAX_CParamID id, AAX_IParameter** parameter);
    virtual AAX_Result GetParameterIndex(AAX_CParamID id, std::int32_t* index) const;
    virtual AAX_Result GetParameterIDFromIndex(std::int32_t index, AAX_CString* id) const;
    virtual AAX_Result GetParameterValueFromString(AAX_CParamID id, double* normalized, const AAX_CString& text) const;
    virtual AAX_Result GetParameterStringFromValue(AAX_CParamID id, double normalized, AAX_CString* text,
                                                   std::int32_t maxLength) const;
    virtual AAX_Result GetParameterValueString(AAX_CParamID id, AAX_CString* text, std::int32_t maxLength) const;
    virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* normalized) const;
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double normalized);
    virtual AAX_Result TouchParameter(AAX_CParamID id);
    virtual AAX_Result ReleaseParameter(AAX_CParamID id);
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double normalized, AAX_EUpdateSource source);
    virtual AAX_Result GetNumberOfChanges(std::int32_t* changes) const;

    virtual AAX_Result GenerateCoefficients() { return AAX_SUCCESS; }
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size);

    virtual AAX_Result GetNumberOfChunks(std::int32_t* count) const;
    virtual AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* chunkId) const;
    virtual AAX_Result GetChunkSize(AAX_CTypeID chunkId, std::uint32_t* size);
    // The host's chunk has room for the size GetChunkSize answered.
    virtual AAX_Result GetChunk(AAX_CTypeID chunkId, AAX_SPlugInChunk* chunk);
    virtual AAX_Result SetChunk(AAX_CTypeID chunkId, const AAX_SPlugInChunk* chunk);
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual);

    virtual AAX_Result GetCurveData(AAX_CTypeID curve, const float* inputs, std::uint32_t count, float* outputs);
    virtual AAX_Result GetCurveDataDisplayRange(AAX_CTypeID curve, float* xMin, float* xMax, float* yMin,
                                                float* yMax);
    // A block of custom data the host asks for by type; none by default.
    virtual AAX_Result GetCustomData(AAX_CTypeID type, std::uint32_t size, void* data, std::uint32_t* written);

protected:
    AAX_IController* Controller() const { return controller; }
    AAX_IAutomationDelegate* AutomationDelegate() const { return automation; }
    AAX_ITransport* Transport() const { return transport; }

    // Changes the data model made on the host's request (GetNumberOfChanges).
    std::int32_t mNumPlugInChanges = 0;

private:
    AAX_IController* controller = nullptr;
    AAX_IAutomationDelegate* automation = nullptr;
    AAX_ITransport* transport = nullptr;
};
