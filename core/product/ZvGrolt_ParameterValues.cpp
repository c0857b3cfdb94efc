#include "core/product/ZvGrolt_ParameterValues.h"

#include "core/product/GroltCoefficients.h"
#include "core/text/ZvTextUtilities.h"

#include <cstring>

namespace Zv
{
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

    // A switch is on unless its value is exactly 0 (an unordered value counts as on).
    const auto on = [this](const char (&id)[5]) { return !(getParameterValueById(fourCC(id)) == 0.0); };
    const auto value = [this](const char (&id)[5]) { return float(getParameterValueById(fourCC(id))); };

    GroltParameters parameters;
    parameters.bypass = on("mbyp");
    parameters.osc1Enabled = on("osc1");
    parameters.afre = value("afre");
    parameters.sfre = value("sfre");
    parameters.mgan = value("mgan");
    parameters.osc2Enabled = on("osc2");
    parameters.dafr = value("dafr");
    parameters.dsfr = value("dsfr");
    parameters.dmgn = value("dmgn");
    parameters.attk = value("attk");
    parameters.rlse = value("rlse");
    parameters.patt = value("patt");
    parameters.prls = value("prls");
    parameters.wetd = value("wetd");
    parameters.gain = value("gain");
    parameters.sampleRate = float(getSampleRate());

    GroltCoefficients set;
    computeGroltCoefficients(set, parameters);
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
