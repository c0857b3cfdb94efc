#pragma once

// The AAX data model object of the product: one per host instance. It owns the environment, processing host,
// type group and plug-in; creates the plug-in in EffectInit from the input stem; publishes the plug-in's
// parameters by their four-character ids; carries host automation into the plug-in and whole-state changes
// (preset and snapshot loads) back to the host; posts coefficient packets to the algorithm; fills the
// algorithm's private data; answers curve queries; and keeps the state as chunks ('zvps'; 'elck' and the
// 1052-byte 'All ' record are accepted on restore).
//
// Threads: every operation runs on the host's data-model thread, ResetFieldData also on its instance thread
// (never concurrently with the data model). Nothing here runs on the audio thread. No exception leaves a
// host-facing operation. Before a successful EffectInit every operation that needs the plug-in answers
// AAX_ERROR_NOT_INITIALIZED.

#include "core/framework/VekPlugInEnvironment.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "shells/aax/VekAdapter_AAX_CEffectParameters.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class IVekPlugIn;
class IVekPlugInTypeGroup;
class ZvShellAAXPH;

class ZvShell_EffectParameters : public VekAdapter_AAX_CEffectParameters
{
public:
    ZvShell_EffectParameters();
    ~ZvShell_EffectParameters() override;

    // Factory registered with the description: a new object, nullptr when it cannot be made.
    static AAX_CEffectParameters* Create();

    AAX_Result EffectInit() override;
    AAX_Result Uninitialize() override;

    AAX_Result GetNumberOfParameters(std::int32_t* count) const override;
    AAX_Result GetMasterBypassParameter(AAX_CString* id) const override;
    AAX_Result GetParameterIsAutomatable(AAX_CParamID id, AAX_CBoolean* automatable) const override;
    AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps) const override;
    AAX_Result GetParameterName(AAX_CParamID id, AAX_CString* name) const override;
    AAX_Result GetParameterNameOfLength(AAX_CParamID id, AAX_CString* name, std::int32_t length) const override;
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const override;
    AAX_Result SetParameterDefaultNormalizedValue(AAX_CParamID id, double value) override;
    AAX_Result GetParameterType(AAX_CParamID id, std::int32_t* type) const override;
    AAX_Result GetParameterOrientation(AAX_CParamID id, std::int32_t* orientation) const override;
    AAX_Result GetParameter(AAX_CParamID id, AAX_IParameter** parameter) override;
    AAX_Result GetParameterIndex(AAX_CParamID id, std::int32_t* index) const override;
    AAX_Result GetParameterIDFromIndex(std::int32_t index, AAX_CString* id) const override;
    // Value names, shown texts, or a number with the unit stripped; -20002 when the text is none of them.
    AAX_Result GetParameterValueFromString(AAX_CParamID id, double* normalized, const AAX_CString& text) const override;
    AAX_Result GetParameterStringFromValue(AAX_CParamID id, double normalized, AAX_CString* text,
                                           std::int32_t maxLength) const override;
    AAX_Result GetParameterValueString(AAX_CParamID id, AAX_CString* text, std::int32_t maxLength) const override;
    AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* normalized) const override;
    AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double normalized) override;
    AAX_Result TouchParameter(AAX_CParamID id) override;
    AAX_Result ReleaseParameter(AAX_CParamID id) override;
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double normalized, AAX_EUpdateSource source) override;

    AAX_Result GenerateCoefficients() override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size) override;

    AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* chunkId) const override;
    AAX_Result GetChunkSize(AAX_CTypeID chunkId, std::uint32_t* size) override;
    // Hands out exactly the bytes GetChunkSize measured (the fresh state when it has the same length).
    AAX_Result GetChunk(AAX_CTypeID chunkId, AAX_SPlugInChunk* chunk) override;
    AAX_Result SetChunk(AAX_CTypeID chunkId, const AAX_SPlugInChunk* chunk) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual) override;

    AAX_Result GetCurveData(AAX_CTypeID curve, const float* inputs, std::uint32_t count, float* outputs) override;
    AAX_Result GetCurveDataDisplayRange(AAX_CTypeID curve, float* xMin, float* xMax, float* yMin,
                                        float* yMax) override;

    // Reports a plain value to the host as touch, set-value request and release, normalized within 0..1;
    // -20001 for an id the plug-in does not know, -20012 for a value that is not finite (nothing reported).
    AAX_Result reportValueToHost(std::uint32_t id, double plainValue);
    // Reports stored (id, plain value) pairs, ids the plug-in does not know dropped; when one of its values is
    // not finite, nothing is reported and the answer is AAX_ERROR_INVALID_CHUNK_DATA.
    AAX_Result reportStoredValuesToHost(const std::vector<std::pair<std::uint32_t, double>>& values);
    // A value the plug-in changed itself: reported unless the host already holds it (in single precision).
    void reportPlugInChange(int index);
    // A stored value against the plug-in's current value of the id (relative 1 %, or equal at 1e-5 near 0).
    bool compareValue(std::uint32_t id, double stored) const;
    using VekAdapter_AAX_CEffectParameters::compareValue;

    // For the direct data and the GUI: the plug-in (nullptr before EffectInit) and the meter values.
    IVekPlugIn* getPlugIn() const { return plugIn; }
    std::vector<float>& getMeterValues() { return meterValues; }
    bool areCoefficientsPending() const { return coefficientsPending; }
    void requestCoefficients() { coefficientsPending = true; }

    // Bytes of a serialised 'zvps' state beyond which a chunk is refused.
    static constexpr std::int32_t kMaxChunkBytes = std::int32_t(64) << 20;

private:
    // The plug-in's index of an id text of exactly four characters or more; -1 otherwise.
    int indexOfId(AAX_CParamID id) const;
    std::vector<std::uint8_t> serialiseState() const;
    AAX_Result setPresetChunk(const std::uint8_t* data, std::size_t size);
    AAX_Result setParameterListChunk(const AAX_SPlugInChunk* chunk);
    AAX_Result setLegacyChunk(const AAX_SPlugInChunk* chunk);
    bool compareLegacyChunk(const AAX_SPlugInChunk* chunk) const;
    void registerParameters(bool on);

    VekPlugInEnvironment environment;
    ZvShellPlugInProcessingHost processingHost;
    std::unique_ptr<IVekPlugInTypeGroup> typeGroup;
    IVekPlugIn* plugIn = nullptr;
    // Plug-ins replaced by a later EffectInit: the host's private data may still name them until it resets
    // the plug-in field, so they live until then (or until this object goes).
    std::vector<IVekPlugIn*> retiredPlugIns;
    std::unique_ptr<ZvShellAAXPH> handler;
    std::vector<float> meterValues;
    // Per index, the normalized value the host last set or was asked to set.
    std::vector<float> hostValues;
    // The parameter the host is setting now: what the plug-in makes of it (a switch snapped to its step, a
    // value rounded in single precision) does not go back as a request.
    std::atomic<int> hostSetting{-1};
    std::uint32_t currentLatency = 0;
    // The serialisation GetChunkSize measured, handed out by GetChunk.
    std::vector<std::uint8_t> measuredChunk;
    bool hasMeasuredChunk = false;
};
