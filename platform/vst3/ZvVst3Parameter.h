#pragma once

#include "platform/vst3/ZvVst3Object.h"

#include <atomic>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Steinberg::Vst
{
// One host parameter: its ParameterInfo and its normalized value. Created and changed on the host's
// user-interface thread; the value itself is atomic, so a reader on another thread sees a whole value.
class Parameter : public FObject
{
public:
    Parameter();
    explicit Parameter(const ParameterInfo& info);
    // Title and units in UTF-8; the value starts at the default.
    Parameter(std::string_view title, ParamID tag, std::string_view units = {}, ParamValue defaultNormalized = 0.0,
              int32 stepCount = 0, int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
              std::string_view shortTitle = {});

    ZV_VST3_OBJECT_METHODS(Parameter, FObject)

    const ParameterInfo& getInfo() const { return info; }
    ParameterInfo& getInfo() { return info; }
    void setInfo(const ParameterInfo& newInfo) { info = newInfo; }

    virtual void setUnitID(UnitID id) { info.unitId = id; }
    UnitID getUnitID() const { return info.unitId; }

    virtual void setPrecision(int32 digits) { precision = digits; }
    int32 getPrecision() const { return precision; }

    ParamValue getNormalized() const { return value.load(std::memory_order_relaxed); }
    // Clamps to 0..1 (NaN becomes 0); true when the value changed.
    virtual bool setNormalized(ParamValue normalized);

    // Text of a normalized value: the step for stepped parameters, else the value with `precision` digits.
    virtual void toString(ParamValue normalized, String128 text) const;
    // Reads a text written by toString; false when it is not a number.
    virtual bool fromString(const TChar* text, ParamValue& normalized) const;
    virtual ParamValue toPlain(ParamValue normalized) const;
    virtual ParamValue toNormalized(ParamValue plain) const;

private:
    ParameterInfo info{};
    std::atomic<ParamValue> value{0.0};
    int32 precision = 4;
};

// The parameters of one controller, owned, in the order they were added, found by id or index.
// Host's user-interface thread.
class ParameterContainer
{
public:
    ParameterContainer();
    ~ParameterContainer();
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;

    // Takes over the caller's reference. A second parameter with an id already present is refused (released,
    // null returned).
    Parameter* addParameter(Parameter* parameter);
    Parameter* addParameter(const ParameterInfo& info);

    Parameter* getParameter(ParamID tag) const;
    Parameter* getParameterByIndex(int32 index) const;
    int32 getParameterCount() const { return int32(ordered.size()); }

    bool removeParameter(ParamID tag);
    void removeAll();

private:
    struct Release
    {
        void operator()(Parameter* p) const;
    };
    std::vector<std::unique_ptr<Parameter, Release>> ordered;
    std::unordered_map<ParamID, Parameter*> byId;
};
}
