/*
 * Converts parameter values between the normalized range, plain steps and text, and keeps
 * parameters in a container that owns them. Text for stepped parameters goes through the virtual
 * toPlain and toNormalized, so overriding that pair changes the text as well. The container holds
 * owning pointers in insertion order beside a map of raw pointers by id, and both must change
 * together.
 */
#include "platform/vst3/ZvVst3Parameter.h"

#include "platform/vst3/ZvVst3Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Steinberg::Vst
{
namespace
{
// NaN needs its own test because std::clamp would pass it through: its comparisons with NaN are
// false.
ParamValue clampNormalized(ParamValue v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
}

Parameter::Parameter() = default;

Parameter::Parameter(const ParameterInfo& newInfo) : info(newInfo)
{
    info.defaultNormalizedValue = clampNormalized(info.defaultNormalizedValue);
    value.store(info.defaultNormalizedValue);
}

Parameter::Parameter(std::string_view title, ParamID tag, std::string_view units, ParamValue defaultNormalized,
                     int32 stepCount, int32 flags, UnitID unitId, std::string_view shortTitle)
{
    info.id = tag;
    Zv::Vst3::utf8ToUtf16(title, info.title, 128);
    Zv::Vst3::utf8ToUtf16(shortTitle, info.shortTitle, 128);
    Zv::Vst3::utf8ToUtf16(units, info.units, 128);
    info.stepCount = std::max(0, stepCount);
    info.defaultNormalizedValue = clampNormalized(defaultNormalized);
    info.unitId = unitId;
    info.flags = flags;
    value.store(info.defaultNormalizedValue);
}

bool Parameter::setNormalized(ParamValue normalized)
{
    const ParamValue v = clampNormalized(normalized);
    // The comparison uses the clamped value, so setting 1.5 on a parameter already at 1.0 reports
    // no change.
    return value.exchange(v, std::memory_order_relaxed) != v;
}

void Parameter::toString(ParamValue normalized, String128 text) const
{
    char buffer[64];
    if (info.stepCount > 0)
        std::snprintf(buffer, sizeof buffer, "%d", int(toPlain(normalized)));
    else
        std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(precision, 0, 16), clampNormalized(normalized));
    Zv::Vst3::utf8ToUtf16(buffer, text, 128);
}

bool Parameter::fromString(const TChar* text, ParamValue& normalized) const
{
    const std::string utf8 = Zv::Vst3::utf16ToUtf8(text, 128);
    const char* begin = utf8.c_str();
    char* end = nullptr;
    // strtod stops at the first character that does not fit, so "2 dB" reads as 2. With stepCount
    // 3 that becomes 2/3.
    const double v = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(v))
        return false;
    normalized = info.stepCount > 0 ? toNormalized(v) : clampNormalized(v);
    return true;
}

ParamValue Parameter::toPlain(ParamValue normalized) const
{
    if (info.stepCount <= 0)
        return normalized;
    const ParamValue v = clampNormalized(normalized);
    // Splits 0..1 into stepCount + 1 equal bands. With stepCount 3, 0.5 gives floor(2.0) = 2,
    // while 1.0 gives 4 and needs the min to stay at 3. Step 2 normalizes to 0.667 and comes back
    // as floor(2.67) = 2.
    return std::min<ParamValue>(info.stepCount, std::floor(v * (info.stepCount + 1)));
}

ParamValue Parameter::toNormalized(ParamValue plain) const
{
    if (info.stepCount <= 0)
        return clampNormalized(plain);
    return clampNormalized(plain / info.stepCount);
}

void ParameterContainer::Release::operator()(Parameter* p) const
{
    if (p != nullptr)
        p->release();
}

ParameterContainer::ParameterContainer() = default;
ParameterContainer::~ParameterContainer() = default;

Parameter* ParameterContainer::addParameter(Parameter* parameter)
{
    if (parameter == nullptr)
        return nullptr;
    // From here each early return or exception drops the reference that was handed in.
    std::unique_ptr<Parameter, Release> owned(parameter);
    const ParamID tag = parameter->getInfo().id;
    if (byId.count(tag) != 0)
        return nullptr;
    // Reserving first means push_back cannot fail after the map insert, which would leave the map
    // pointing at a released parameter.
    ordered.reserve(ordered.size() + 1);
    byId.emplace(tag, parameter);
    ordered.push_back(std::move(owned));
    return parameter;
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info) { return addParameter(new Parameter(info)); }

Parameter* ParameterContainer::getParameter(ParamID tag) const
{
    const auto it = byId.find(tag);
    return it == byId.end() ? nullptr : it->second;
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
    return index >= 0 && index < getParameterCount() ? ordered[size_t(index)].get() : nullptr;
}

bool ParameterContainer::removeParameter(ParamID tag)
{
    const auto it = byId.find(tag);
    if (it == byId.end())
        return false;
    Parameter* p = it->second;
    byId.erase(it);
    // Matching by pointer finds the entry even if the id in its info was edited after it was
    // added. Later parameters move down one index.
    ordered.erase(std::find_if(ordered.begin(), ordered.end(), [p](const auto& q) { return q.get() == p; }));
    return true;
}

void ParameterContainer::removeAll()
{
    byId.clear();
    ordered.clear();
}
}
