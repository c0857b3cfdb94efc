#pragma once

// The VST 2.4 binary interface as Linux hosts speak it (x86_64, System V): the effect record, the
// function types, opcodes, flags and the records passed through the dispatcher. Our own declarations;
// every record's size and field offsets are checked at compile time.
// Plain data: any thread.

#include <cstddef>
#include <cstdint>

namespace Zv::Vst2
{
struct Effect;

using HostCallback = std::intptr_t (*)(Effect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void* ptr, float opt);
using DispatcherProc = std::intptr_t (*)(Effect* effect, std::int32_t opcode, std::int32_t index,
                                         std::intptr_t value, void* ptr, float opt);
using ProcessProc = void (*)(Effect* effect, float** inputs, float** outputs, std::int32_t frames);
using ProcessDoubleProc = void (*)(Effect* effect, double** inputs, double** outputs, std::int32_t frames);
using SetParameterProc = void (*)(Effect* effect, std::int32_t index, float value);
using GetParameterProc = float (*)(Effect* effect, std::int32_t index);

inline constexpr std::int32_t kEffectMagic = 0x56737450; // 'VstP'
inline constexpr std::int32_t kVstVersion = 2400;

// The effect record the host holds (192 bytes).
struct Effect
{
    std::int32_t magic = kEffectMagic;
    DispatcherProc dispatcher = nullptr;
    ProcessProc process = nullptr; // accumulating process: obsolete, a call does nothing
    SetParameterProc setParameter = nullptr;
    GetParameterProc getParameter = nullptr;
    std::int32_t numPrograms = 0;
    std::int32_t numParams = 0;
    std::int32_t numInputs = 0;
    std::int32_t numOutputs = 0;
    std::int32_t flags = 0;
    std::intptr_t hostReserved1 = 0;
    std::intptr_t hostReserved2 = 0;
    std::int32_t initialDelay = 0;
    std::int32_t realQualities = 0;
    std::int32_t offQualities = 0;
    float ioRatio = 1.0f;
    void* object = nullptr; // the plug-in's own object
    void* user = nullptr;   // the host's
    std::int32_t uniqueId = 0;
    std::int32_t version = 1;
    ProcessProc processReplacing = nullptr;
    ProcessDoubleProc processDoubleReplacing = nullptr;
    char future[56] = {};
};
static_assert(sizeof(Effect) == 192);
static_assert(offsetof(Effect, dispatcher) == 8 && offsetof(Effect, process) == 16);
static_assert(offsetof(Effect, setParameter) == 24 && offsetof(Effect, getParameter) == 32);
static_assert(offsetof(Effect, numPrograms) == 40 && offsetof(Effect, numParams) == 44);
static_assert(offsetof(Effect, numInputs) == 48 && offsetof(Effect, numOutputs) == 52);
static_assert(offsetof(Effect, flags) == 56 && offsetof(Effect, hostReserved1) == 64);
static_assert(offsetof(Effect, hostReserved2) == 72 && offsetof(Effect, initialDelay) == 80);
static_assert(offsetof(Effect, realQualities) == 84 && offsetof(Effect, offQualities) == 88);
static_assert(offsetof(Effect, ioRatio) == 92 && offsetof(Effect, object) == 96 && offsetof(Effect, user) == 104);
static_assert(offsetof(Effect, uniqueId) == 112 && offsetof(Effect, version) == 116);
static_assert(offsetof(Effect, processReplacing) == 120 && offsetof(Effect, processDoubleReplacing) == 128);
static_assert(offsetof(Effect, future) == 136);

namespace EffectFlags
{
inline constexpr std::int32_t hasEditor = 1 << 0;
inline constexpr std::int32_t canReplacing = 1 << 4;
inline constexpr std::int32_t programChunks = 1 << 5;
inline constexpr std::int32_t isSynth = 1 << 8;
inline constexpr std::int32_t noSoundInStop = 1 << 9;
inline constexpr std::int32_t canDoubleReplacing = 1 << 12;
}

// Host to plug-in, through the dispatcher.
namespace EffectOpcode
{
inline constexpr std::int32_t open = 0, close = 1, setProgram = 2, getProgram = 3, setProgramName = 4,
                              getProgramName = 5, getParamLabel = 6, getParamDisplay = 7, getParamName = 8,
                              setSampleRate = 10, setBlockSize = 11, mainsChanged = 12, editGetRect = 13,
                              editOpen = 14, editClose = 15, editIdle = 19, getChunk = 23, setChunk = 24,
                              processEvents = 25, canBeAutomated = 26, string2Parameter = 27,
                              getProgramNameIndexed = 29, getInputProperties = 33, getOutputProperties = 34,
                              getPlugCategory = 35, setSpeakerArrangement = 42, setBypass = 44,
                              getEffectName = 45, getVendorString = 47, getProductString = 48,
                              getVendorVersion = 49, vendorSpecific = 50, canDo = 51, getTailSize = 52,
                              getParameterProperties = 56, getVstVersion = 58, editKeyDown = 59, editKeyUp = 60,
                              setEditKnobMode = 61, getSpeakerArrangement = 69, startProcess = 71,
                              stopProcess = 72, setProcessPrecision = 77;
}

// Plug-in to host, through the host callback.
namespace HostOpcode
{
inline constexpr std::int32_t automate = 0, version = 1, currentId = 2, idle = 3, getTime = 7, processEvents = 8,
                              ioChanged = 13, sizeWindow = 15, getSampleRate = 16, getBlockSize = 17,
                              getCurrentProcessLevel = 23, getVendorString = 32, getProductString = 33,
                              getVendorVersion = 34, canDo = 37, updateDisplay = 42, beginEdit = 43,
                              endEdit = 44;
}

// Answers of getCurrentProcessLevel.
namespace ProcessLevel
{
inline constexpr std::intptr_t unknown = 0, user = 1, realtime = 2, prefetch = 3, offline = 4;
}

inline constexpr std::int32_t kPlugCategoryEffect = 1;
inline constexpr std::int32_t kPlugCategorySynth = 2;

// Text limits, terminator included.
inline constexpr int kMaxParameterText = 8;
inline constexpr int kMaxProgramName = 24;
inline constexpr int kMaxEffectName = 32;
inline constexpr int kMaxVendorText = 64;

struct Rect
{
    std::int16_t top = 0, left = 0, bottom = 0, right = 0;
};
static_assert(sizeof(Rect) == 8 && offsetof(Rect, right) == 6);

struct TimeInfo
{
    double samplePos, sampleRate, nanoSeconds, ppqPos, tempo, barStartPos, cycleStartPos, cycleEndPos;
    std::int32_t timeSigNumerator, timeSigDenominator, smpteOffset, smpteFrameRate, samplesToNextClock, flags;
};
static_assert(sizeof(TimeInfo) == 88);
static_assert(offsetof(TimeInfo, tempo) == 32 && offsetof(TimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(TimeInfo, flags) == 84);

namespace TimeFlags
{
inline constexpr std::int32_t transportChanged = 1, playing = 2, cycleActive = 4, recording = 8,
                              nanosValid = 1 << 8, ppqPosValid = 1 << 9, tempoValid = 1 << 10,
                              barsValid = 1 << 11, cyclePosValid = 1 << 12, timeSigValid = 1 << 13,
                              smpteValid = 1 << 14, clockValid = 1 << 15;
}

struct SpeakerProperties
{
    float azimuth, elevation, radius, reserved;
    char name[64];
    std::int32_t type;
    char future[28];
};
static_assert(sizeof(SpeakerProperties) == 112 && offsetof(SpeakerProperties, name) == 16);
static_assert(offsetof(SpeakerProperties, type) == 80 && offsetof(SpeakerProperties, future) == 84);

// The fixed-size arrangement record (8 speakers); hosts may pass longer ones, read only numChannels of them.
struct SpeakerArrangement
{
    std::int32_t type;
    std::int32_t numChannels;
    SpeakerProperties speakers[8];
};
static_assert(sizeof(SpeakerArrangement) == 904 && offsetof(SpeakerArrangement, speakers) == 8);

namespace ArrangementType
{
inline constexpr std::int32_t userDefined = -2, empty = -1, mono = 0, stereo = 1;
}
namespace SpeakerType
{
inline constexpr std::int32_t mono = 0, left = 1, right = 2;
}

struct PinProperties
{
    char label[64];
    std::int32_t flags;
    std::int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};
static_assert(sizeof(PinProperties) == 128 && offsetof(PinProperties, flags) == 64);
static_assert(offsetof(PinProperties, shortLabel) == 72 && offsetof(PinProperties, future) == 80);

namespace PinFlags
{
inline constexpr std::int32_t isActive = 1, isStereo = 2, useSpeaker = 4;
}

struct ParameterProperties
{
    float stepFloat, smallStepFloat, largeStepFloat;
    char label[64];
    std::int32_t flags;
    std::int32_t minInteger, maxInteger, stepInteger, largeStepInteger;
    char shortLabel[8];
    std::int16_t displayIndex, category, numParametersInCategory, reserved;
    char categoryLabel[24];
    char future[16];
};
static_assert(sizeof(ParameterProperties) == 152 && offsetof(ParameterProperties, label) == 12);
static_assert(offsetof(ParameterProperties, flags) == 76 && offsetof(ParameterProperties, shortLabel) == 96);
static_assert(offsetof(ParameterProperties, displayIndex) == 104);
static_assert(offsetof(ParameterProperties, categoryLabel) == 112 && offsetof(ParameterProperties, future) == 136);

namespace ParameterFlags
{
inline constexpr std::int32_t isSwitch = 1, usesIntegerMinMax = 2, usesFloatStep = 4, usesIntStep = 8,
                              supportsDisplayIndex = 16, supportsDisplayCategory = 32, canRamp = 64;
}

struct Event
{
    std::int32_t type;
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    char data[16];
};
static_assert(sizeof(Event) == 32);

struct MidiEvent
{
    std::int32_t type; // 1
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    std::uint8_t midiData[4];
    std::int8_t detune;
    std::int8_t noteOffVelocity;
    std::int8_t reserved1;
    std::int8_t reserved2;
};
static_assert(sizeof(MidiEvent) == 32 && offsetof(MidiEvent, midiData) == 24);

struct Events
{
    std::int32_t numEvents;
    std::intptr_t reserved;
    Event* events[2]; // numEvents entries in fact
};
static_assert(offsetof(Events, events) == 16);
}
