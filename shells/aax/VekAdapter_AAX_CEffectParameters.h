#pragma once

// The framework's general AAX data model: the stand-in's AAX_CEffectParameters joined with the format-neutral
// ZvEffectParameters. It serves the host accessors and the four value compares; it publishes no parameter
// objects of its own, so values by id read 0 and the bypass reads off. Thread: the host's data-model thread.

#include "platform/aax/AAX_CEffectParameters.h"
#include "shells/aax/ZvEffectParameters.h"

#include <string>

class VekAdapter_AAX_CEffectParameters : public AAX_CEffectParameters, public ZvEffectParameters
{
public:
    VekAdapter_AAX_CEffectParameters() = default;

    void setParameterValue(std::uint32_t id, double value) override;
    double getParameterValue(std::uint32_t id) const override;
    double getParameterValueAt(int index) const override;
    bool isBypassed() const override { return bypass; }
    void setBypass(bool on) override { bypass = on; }
    double getSampleRate() const override;
    std::int32_t postPacket(const void* data, std::uint32_t size) override;
    std::int32_t getInputStemFormat() const override;
    std::int32_t getOutputStemFormat() const override;
    int getNumInputChannels() const override { return getInputStemFormat() & 0xFFFF; }
    int getNumOutputChannels() const override { return getOutputStemFormat() & 0xFFFF; }

    // Value compares: the text is the bypass id text; bools both set or both clear; integers equal;
    // floats within 0.005.
    virtual bool compareValue(const char* text) const { return text != nullptr && masterBypassIdText == text; }
    virtual bool compareValue(bool a, bool b) const { return a == b; }
    virtual bool compareValue(std::int32_t a, std::int32_t b) const { return a == b; }
    virtual bool compareValue(float a, float b) const;

protected:
    std::string masterBypassIdText = "MasterBypassID";

private:
    // The adapter's bypass parameter object, which the product's shell never creates.
    bool bypass = false;
};
