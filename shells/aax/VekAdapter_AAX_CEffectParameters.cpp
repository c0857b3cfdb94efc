/*
 * Answers the format-neutral accessors from one bypass flag and from the host's controller, which
 * is asked again on each call. Without a controller, or when it reports failure, the rate falls
 * back to 44100 and a stem format to 0, while postPacket returns an error code. The channel counts
 * are the low 16 bits of these formats, so format 0 means no channels.
 */
#include "shells/aax/VekAdapter_AAX_CEffectParameters.h"

#include "core/text/ZvTextUtilities.h"

#include <cmath>

namespace
{
constexpr std::uint32_t kBypassId = fourCC("mbyp");
}

void VekAdapter_AAX_CEffectParameters::setParameterValue(std::uint32_t id, double value)
{
    if (id == kBypassId)
        setBypass(value != 0.0);
}

double VekAdapter_AAX_CEffectParameters::getParameterValue(std::uint32_t id) const
{
    return id == kBypassId && isBypassed() ? 1.0 : 0.0;
}

double VekAdapter_AAX_CEffectParameters::getParameterValueAt(int index) const
{
    // The sign test stops a negative masterBypassIndex from matching an equal negative index.
    return index == masterBypassIndex && index >= 0 && isBypassed() ? 1.0 : 0.0;
}

double VekAdapter_AAX_CEffectParameters::getSampleRate() const
{
    double rate = 0.0;
    // Written as !(rate > 0.0) so that NaN is refused too.
    if (Controller() == nullptr || Controller()->GetSampleRate(&rate) != AAX_SUCCESS || !(rate > 0.0) ||
        !std::isfinite(rate))
        return 44100.0;
    return rate;
}

std::int32_t VekAdapter_AAX_CEffectParameters::postPacket(const void* data, std::uint32_t size)
{
    if (Controller() == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return Controller()->PostPacket(coefficientFieldIndex, data, size);
}

std::int32_t VekAdapter_AAX_CEffectParameters::getInputStemFormat() const
{
    AAX_EStemFormat format = 0;
    if (Controller() == nullptr || Controller()->GetInputStemFormat(&format) != AAX_SUCCESS)
        return 0;
    return format;
}

std::int32_t VekAdapter_AAX_CEffectParameters::getOutputStemFormat() const
{
    AAX_EStemFormat format = 0;
    if (Controller() == nullptr || Controller()->GetOutputStemFormat(&format) != AAX_SUCCESS)
        return 0;
    return format;
}

bool VekAdapter_AAX_CEffectParameters::compareValue(float a, float b) const { return std::fabs(a - b) < 0.005f; }
