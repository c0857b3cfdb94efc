#pragma once

// Static descriptor records of a plug-in type: parameters, parameter groups and meters.
// Tables of these records are constant data; any thread may read them.

#include <cstdint>

class IVekPlugIn;

// What a value-text callback may ask of whoever calls it (the plug-in type, or the parameter set itself).
class IVekParameterTextContext
{
public:
    // Copies the unit text of parameter index into buffer (length bytes, terminated). Any thread; no allocation.
    virtual void getParameterUnitText(int index, char* buffer, int length) const = 0;

protected:
    ~IVekParameterTextContext() = default;
};

// Value to text: (context, index, plain value, destination, capacity in bytes). Any thread; no allocation.
using VekFormatValueCallback = void (*)(const IVekParameterTextContext* context, int index, double value,
                                        char* buffer, int length);
// Called when the plug-in sets the parameter: (plug-in, callbackArgument, index, plain value).
using VekSetValueCallback = void (*)(IVekPlugIn* plugIn, int argument, int index, double value);
// Typed text to plain value: (context, index, text, out value) -> true when the text was understood.
using VekParseValueCallback = bool (*)(const IVekParameterTextContext* context, int index, const char* text,
                                       double* value);

// Taper codes of VekPlugInParameter::taper.
enum VekParameterTaper : std::int32_t
{
    kVekTaperLinear = 0,
    kVekTaperLogarithmic = 1,
    kVekTaperStepped = 2,
    kVekTaperLogarithmic1000 = 3,
};

// One parameter descriptor.
struct VekPlugInParameter
{
    const char* name;
    const char* const* valueNames; // step names of a stepped parameter, ended by nullptr; or nullptr
    const char* unit;              // "" when none
    VekFormatValueCallback formatValue;
    VekFormatValueCallback formatValueWithUnit;
    double minimum;
    double maximum;
    double defaultValue;
    std::int32_t taper;
    double fineStep; // a linear or stepped value is rounded to it
    double coarseStep;
    std::uint32_t id; // four-character code, first character in the most significant byte
    std::int32_t group;
    std::int32_t groupItem;
    VekSetValueCallback setValueCallback;
    std::int32_t callbackArgument;
    std::uint8_t automatable;
    std::int32_t displayStyle;
    VekParseValueCallback userData; // text-to-value function for typed values, or nullptr
    double skew;
    std::uint8_t flag;
};

// One row of the group table.
struct VekPlugInParameterGroup
{
    const char* name;
    std::int32_t itemCount;
    const char* const* itemLabels;
};

// One row of the meter table.
struct VekPlugInMeter
{
    const char* name;
    std::uint32_t id;
    std::int32_t reserved1;
    std::int32_t reserved2;
    std::int32_t kind; // 1 level meter, 6 pitch meter
    std::int32_t channel;
    std::int32_t reserved3;
};

// Display style codes in use.
enum VekParameterDisplayStyle : std::int32_t
{
    kVekDisplayList = 2,
    kVekDisplayPercent = 3,
    kVekDisplayFrequency = 8,
    kVekDisplayDecibel = 13,
    kVekDisplayTime = 24,
    kVekDisplayBlend = 25,
};

// Names of the channel roles that a type's input and output roles index.
inline constexpr const char* channelRoleName[] = {
    "Mono",        "Left",         "Right",        "Center",         "Left Surround",  "Right Surround", "Sub",
    "Sub Left",    "Sub Right",    "Left Center",  "Right Center",   "Overhead",       "Rear Center",    "Mid",
    "Side",        "SC",           "Sum",          "Diff",           "Cntl",           "Physical Input", "Physical Output",
};
inline constexpr int channelRoleCount = int(sizeof channelRoleName / sizeof channelRoleName[0]);
