#pragma once

// Format-neutral parameter access of the AAX side: values by four-character id, the host's rate, stems and
// channel counts, coefficient packets, the pending-coefficients flag, the kept preset and the analysis
// blocks. VekAdapter_AAX_CEffectParameters implements the host accessors. Thread: the host's data-model
// thread.

#include "presets/record/ZvGenericPreset.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class ZvEffectParameters
{
public:
    static constexpr std::size_t kAnalysisBlockBytes = 8708;

    ZvEffectParameters() = default;
    virtual ~ZvEffectParameters() = default;
    ZvEffectParameters(const ZvEffectParameters&) = delete;
    ZvEffectParameters& operator=(const ZvEffectParameters&) = delete;

    // A copy of the record (nullptr: none) is kept.
    virtual void setGenericPreset(const ZvGenericPreset* preset);
    virtual const ZvGenericPreset* getGenericPreset() const { return keptPreset.get(); }
    // 'mbyp' is the bypass; other ids are values of the adapter's own parameter objects (none in the
    // product's shell: 0).
    virtual void setParameterValue(std::uint32_t id, double value) = 0;
    virtual double getParameterValue(std::uint32_t id) const = 0;
    virtual double getParameterValueAt(int index) const = 0;
    virtual bool isBypassed() const = 0;
    virtual void setBypass(bool on) = 0;
    // The host's rate; 44100 when it reports 0 or none.
    virtual double getSampleRate() const = 0;
    // Posts to the coefficient field; the host's result.
    virtual std::int32_t postPacket(const void* data, std::uint32_t size) = 0;
    virtual std::int32_t getInputStemFormat() const = 0;
    virtual std::int32_t getOutputStemFormat() const = 0;
    // Low 16 bits of the stem formats.
    virtual int getNumInputChannels() const = 0;
    virtual int getNumOutputChannels() const = 0;
    // Sets coefficientsPending when a table exists.
    virtual void setCoefficientsPendingIfTable();
    virtual std::uint8_t* getAnalysisBlocks() { return analysisBlocks.empty() ? nullptr : analysisBlocks.data(); }

    // Reallocates (zero-filled) only when the count changes.
    void setAnalysisBlockCount(int count);
    int getAnalysisBlockCount() const { return analysisBlockCount; }

protected:
    const void* descriptorTable = nullptr; // the adapter's own table (never set by the product's shell)
    std::int32_t descriptorCount = 0;
    std::map<std::uint32_t, std::int32_t> idMap;
    std::unique_ptr<ZvGenericPreset> keptPreset;
    bool coefficientsPending = false;
    std::int32_t masterBypassIndex = -1;
    std::int32_t coefficientFieldIndex = 4;
    std::int32_t analysisBlockCount = 0;
    std::vector<std::uint8_t> analysisBlocks;
};
