#include "core/product/ZvGrolt_ParameterValues.h"

#include "core/product/GroltCoefficients.h"
#include "core/product/ZvGrolt_ParameterTable.h"
#include "core/text/ZvTextUtilities.h"

#include <cstring>

namespace Zv
{
namespace
{
int positionOf(const char (&id)[5]) noexcept
{
    const std::uint32_t code = fourCC(id);
    for (int i = 0; i < kGroltValueCount; ++i)
        if (groltParameters[i].id == code)
            return i;
    return -1;
}
}

GroltParameters groltParametersFromValues(const double (&plain)[kGroltValueCount], float sampleRate) noexcept
{
    const auto value = [&](const char (&id)[5]) { return plain[positionOf(id)]; };
    const auto on = [&](const char (&id)[5]) { return !(value(id) == 0.0); };
    GroltParameters parameters;
    parameters.bypass = on("mbyp");
    parameters.osc1Enabled = on("osc1");
    parameters.afre = float(value("afre"));
    parameters.sfre = float(value("sfre"));
    parameters.mgan = float(value("mgan"));
    parameters.osc2Enabled = on("osc2");
    parameters.dafr = float(value("dafr"));
    parameters.dsfr = float(value("dsfr"));
    parameters.dmgn = float(value("dmgn"));
    parameters.attk = float(value("attk"));
    parameters.rlse = float(value("rlse"));
    parameters.patt = float(value("patt"));
    parameters.prls = float(value("prls"));
    parameters.wetd = float(value("wetd"));
    parameters.gain = float(value("gain"));
    parameters.sampleRate = sampleRate;
    return parameters;
}

ZvGrolt_ParameterValues::ZvGrolt_ParameterValues(IZvParameterSet* set, double rate, int configuration)
    : ZvParameterValues(set, rate), configurationIndex(configuration)
{
    setIdOverrides(fourCC("ZVL "), fourCC("GRLT"));
}

ZvGrolt_ParameterValues::~ZvGrolt_ParameterValues() = default;

void ZvGrolt_ParameterValues::computeCoefficients(DspMessageList& messages)
{
    messages.clear();
    auto message = std::make_unique<DspMessage>(DspMessage::kCoefficientBlock, kCoefficientBlockSize);

    double plain[kGroltValueCount];
    for (int i = 0; i < kGroltValueCount; ++i)
        plain[i] = getParameterValueById(groltParameters[i].id);
    GroltCoefficients set;
    computeGroltCoefficients(set, groltParametersFromValues(plain, float(getSampleRate())));
    set.sequence = nextCoefficientSequence();
    static_assert(sizeof(GroltCoefficients) == kCoefficientBlockSize);
    std::memcpy(message->getData(), &set, sizeof set);
    messages.push_back(std::move(message));
}

void ZvGrolt_ParameterValues::setParameterValue(int index, double value, ParameterChangeList* changes)
{
    if (index < 0)
        return;
    const std::uint32_t id = getParameterId(index);
    AccumulationScope accumulation(*this);
    ZvParameterValues::setParameterValue(getParameterIndex(id), value, changes);
    accumulation.end();
}
}
