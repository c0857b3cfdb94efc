/*
 * Supplies the default answers of a data model without parameters, so a derived effect overrides
 * only what it serves. Initialize stores the host's interfaces and runs EffectInit; Uninitialize
 * drops them again. Queries about totals succeed with fixed or counted values, while requests that
 * name a parameter or chunk fail with an error code. The only state besides the interfaces is the
 * change counter, which derived classes advance.
 */
#include "platform/aax/AAX_CEffectParameters.h"

#include "platform/aax/AAX_LiveObjects.h"

#include <cstring>

// Paired with the destructor's decrement; copying is deleted, so no object can escape the count.
AAX_CEffectParameters::AAX_CEffectParameters() { aaxLiveObjects().fetch_add(1); }
AAX_CEffectParameters::~AAX_CEffectParameters() { aaxLiveObjects().fetch_sub(1); }

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* c, AAX_IAutomationDelegate* a, AAX_ITransport* t)
{
    controller = c;
    automation = a;
    transport = t;
    // The interfaces are stored first so that EffectInit can use them. Its result is returned
    // unchanged, and the interfaces stay stored even if it fails.
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
    // After this the protected accessors return null, so a derived class must finish its own use
    // of the host before calling the base.
    controller = nullptr;
    automation = nullptr;
    transport = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(std::int32_t* count) const
{
    if (count == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *count = 0;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(AAX_CString* id) const
{
    if (id == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // Success with a cleared id tells the host that there is no bypass parameter, which differs
    // from the null pointer error above.
    id->Set("");
    return AAX_SUCCESS;
}

// With no parameters, every id is unknown. This and the following parameter defaults leave their
// output arguments untouched, so a caller must check the result before reading them. An effect
// that reports parameters through GetNumberOfParameters has to override these as well.
AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID, AAX_CBoolean*) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID, std::int32_t*) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID, AAX_CString*) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::GetParameterNameOfLength(AAX_CParamID, AAX_CString*, std::int32_t) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID, double*) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::SetParameterDefaultNormalizedValue(AAX_CParamID, double) { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID, std::int32_t*) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::GetParameterOrientation(AAX_CParamID, std::int32_t*) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::GetParameter(AAX_CParamID, AAX_IParameter**) { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID, std::int32_t*) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
// Takes an index rather than an id, hence the different error code.
AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(std::int32_t, AAX_CString*) const { return AAX_ERROR_INVALID_PARAMETER_INDEX; }
AAX_Result AAX_CEffectParameters::GetParameterValueFromString(AAX_CParamID, double*, const AAX_CString&) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID, double, AAX_CString*, std::int32_t) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID, AAX_CString*, std::int32_t) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID, double*) const { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID, double) { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::TouchParameter(AAX_CParamID) { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::ReleaseParameter(AAX_CParamID) { return AAX_ERROR_INVALID_PARAMETER_ID; }
AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID, double, AAX_EUpdateSource) { return AAX_ERROR_INVALID_PARAMETER_ID; }

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(std::int32_t* changes) const
{
    // The base only reads the counter, which starts at 0. A derived class has to raise it when its
    // data changes, otherwise the host keeps seeing the same number.
    if (changes == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *changes = mNumPlugInChanges;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, std::uint32_t size)
{
    // Clears the whole block whatever the field index; a null block is accepted and still counts
    // as success. No member is touched, so this default needs no locking against the data-model
    // thread. An override must be added for fields whose start state is not all zero bytes.
    if (data != nullptr)
        std::memset(data, 0, size);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(std::int32_t* count) const
{
    if (count == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *count = 1;
    return AAX_SUCCESS;
}

// The default gives the one reported chunk no id, so an effect that saves state overrides this
// together with the size, get and set operations below.
AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(std::int32_t, AAX_CTypeID*) const { return AAX_ERROR_INVALID_CHUNK_INDEX; }

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, std::uint32_t* size)
{
    // The size is set to 0 even though the call fails, so the caller never holds an uninitialised
    // size.
    if (size != nullptr)
        *size = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
}

// Neither direction touches the chunk. An override that fills one must stay within the size its
// own GetChunkSize reported.
AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) { return AAX_ERROR_INVALID_CHUNK_ID; }
AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*) { return AAX_ERROR_INVALID_CHUNK_ID; }

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk*, AAX_CBoolean* isEqual)
{
    // Reports equal along with the error, so a caller that looks only at the flag sees no
    // difference from the active state.
    if (isEqual != nullptr)
        *isEqual = 1;
    return AAX_ERROR_INVALID_CHUNK_ID;
}

// Here the operation itself is not provided, so the error does not depend on the curve type and
// the output arrays are left as they were.
AAX_Result AAX_CEffectParameters::GetCurveData(AAX_CTypeID, const float*, std::uint32_t, float*) { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CEffectParameters::GetCurveDataDisplayRange(AAX_CTypeID, float*, float*, float*, float*) { return AAX_ERROR_UNIMPLEMENTED; }

AAX_Result AAX_CEffectParameters::GetCustomData(AAX_CTypeID, std::uint32_t, void*, std::uint32_t* written)
{
    // An unknown type is not an error here: the call succeeds with 0 bytes written and data
    // untouched, so callers must go by the written count.
    if (written != nullptr)
        *written = 0;
    return AAX_SUCCESS;
}
