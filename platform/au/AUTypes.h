#pragma once

// Our Audio Unit stand-in: the scalar types, status codes, property ids, flags and records the Audio Unit
// shell uses, written from what the shell expects of them. Record layouts are those of a 64-bit build.

#include <cstddef>
#include <cstdint>

class AUBase;
struct ZvCFObject;

using OSStatus = std::int32_t;
using UInt8 = std::uint8_t;
using UInt32 = std::uint32_t;
using SInt32 = std::int32_t;
using UInt64 = std::uint64_t;
using Float32 = float;
using Float64 = double;
using Boolean = std::uint8_t;

using AudioUnit = AUBase*;
using AudioUnitPropertyID = UInt32;
using AudioUnitScope = UInt32;
using AudioUnitElement = UInt32;
using AudioUnitParameterID = UInt32;
using AudioUnitParameterValue = Float32;
using AudioUnitRenderActionFlags = UInt32;

using CFTypeRef = const ZvCFObject*;
using CFStringRef = const ZvCFObject*;
using CFDataRef = const ZvCFObject*;
using CFNumberRef = const ZvCFObject*;
using CFArrayRef = const ZvCFObject*;
using CFURLRef = const ZvCFObject*;
using CFDictionaryRef = const ZvCFObject*;
using CFMutableDictionaryRef = ZvCFObject*;
using CFPropertyListRef = CFTypeRef;

constexpr OSStatus noErr = 0;
constexpr OSStatus fnfErr = -43;
constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
constexpr OSStatus kAudioUnitErr_Initialized = -10849;
constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;
constexpr OSStatus kAudioUnitErr_PropertyNotWritable = -10865;
constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;

constexpr AudioUnitScope kAudioUnitScope_Global = 0;
constexpr AudioUnitScope kAudioUnitScope_Input = 1;
constexpr AudioUnitScope kAudioUnitScope_Output = 2;

constexpr AudioUnitPropertyID kAudioUnitProperty_ClassInfo = 0;
constexpr AudioUnitPropertyID kAudioUnitProperty_SampleRate = 2;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterList = 3;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterInfo = 4;
constexpr AudioUnitPropertyID kAudioUnitProperty_StreamFormat = 8;
constexpr AudioUnitPropertyID kAudioUnitProperty_Latency = 12;
constexpr AudioUnitPropertyID kAudioUnitProperty_SupportedNumChannels = 13;
constexpr AudioUnitPropertyID kAudioUnitProperty_MaximumFramesPerSlice = 14;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterValueStrings = 16;
constexpr AudioUnitPropertyID kAudioUnitProperty_TailTime = 20;
constexpr AudioUnitPropertyID kAudioUnitProperty_BypassEffect = 21;
constexpr AudioUnitPropertyID kAudioUnitProperty_HostCallbacks = 27;
constexpr AudioUnitPropertyID kAudioUnitProperty_CocoaUI = 31;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterStringFromValue = 33;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterClumpName = 35;
constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterValueFromString = 38;
constexpr AudioUnitPropertyID kAudioUnitProperty_DependentParameters = 45;

constexpr UInt32 kAudioUnitEvent_ParameterValueChange = 0;
constexpr UInt32 kAudioUnitEvent_BeginParameterChangeGesture = 1;
constexpr UInt32 kAudioUnitEvent_EndParameterChangeGesture = 2;
constexpr UInt32 kAudioUnitEvent_PropertyChange = 3;

constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_OutputIsSilence = 1u << 4;

// Unit codes the shell reports (display styles of the parameter records).
constexpr UInt32 kAudioUnitParameterUnit_Generic = 0;
constexpr UInt32 kAudioUnitParameterUnit_Boolean = 2;
constexpr UInt32 kAudioUnitParameterUnit_Percent = 3;
constexpr UInt32 kAudioUnitParameterUnit_Hertz = 8;
constexpr UInt32 kAudioUnitParameterUnit_Decibels = 13;
constexpr UInt32 kAudioUnitParameterUnit_Milliseconds = 24;

// Parameter flags: only their distinctness matters here.
constexpr UInt32 kAudioUnitParameterFlag_CFNameRelease = 1u << 4;
constexpr UInt32 kAudioUnitParameterFlag_ExpertMode = 1u << 18;
constexpr UInt32 kAudioUnitParameterFlag_HasCFNameString = 1u << 27;
constexpr UInt32 kAudioUnitParameterFlag_IsGlobalMeta = 1u << 28;
constexpr UInt32 kAudioUnitParameterFlag_ValuesHaveStrings = 1u << 21;
constexpr UInt32 kAudioUnitParameterFlag_DisplayLogarithmic = 1u << 22;
constexpr UInt32 kAudioUnitParameterFlag_IsHighResolution = 1u << 23;
constexpr UInt32 kAudioUnitParameterFlag_NonRealTime = 1u << 24;
constexpr UInt32 kAudioUnitParameterFlag_HasClump = 1u << 20;
constexpr UInt32 kAudioUnitParameterFlag_IsReadable = 1u << 30;
constexpr UInt32 kAudioUnitParameterFlag_IsWritable = 1u << 31;

struct AudioStreamBasicDescription
{
    Float64 mSampleRate = 44100.0;
    UInt32 mFormatID = 0x6C70636D; // 'lpcm'
    UInt32 mFormatFlags = 0;
    UInt32 mBytesPerPacket = 4;
    UInt32 mFramesPerPacket = 1;
    UInt32 mBytesPerFrame = 4;
    UInt32 mChannelsPerFrame = 2;
    UInt32 mBitsPerChannel = 32;
    UInt32 mReserved = 0;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

struct AudioBuffer
{
    UInt32 mNumberChannels = 1;
    UInt32 mDataByteSize = 0;
    void* mData = nullptr;
};
static_assert(sizeof(AudioBuffer) == 16);

struct AudioBufferList
{
    UInt32 mNumberBuffers = 0;
    AudioBuffer mBuffers[1];
};
static_assert(sizeof(AudioBufferList) == 24);

struct AudioTimeStamp
{
    Float64 mSampleTime = 0.0;
    UInt64 mHostTime = 0;
    Float64 mRateScalar = 1.0;
    UInt64 mWordClockTime = 0;
    UInt64 mSMPTETime[3] = {};
    UInt32 mFlags = 0;
    UInt32 mReserved = 0;
};
static_assert(sizeof(AudioTimeStamp) == 64);

struct AUChannelInfo
{
    std::int16_t inChannels;
    std::int16_t outChannels;
};
static_assert(sizeof(AUChannelInfo) == 4);

struct AudioComponentDescription
{
    UInt32 componentType;
    UInt32 componentSubType;
    UInt32 componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};
static_assert(sizeof(AudioComponentDescription) == 20);

struct AudioUnitParameterInfo
{
    char name[52];
    CFStringRef unitName;
    UInt32 clumpID;
    CFStringRef cfNameString;
    UInt32 unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    UInt32 flags;
};
static_assert(sizeof(AudioUnitParameterInfo) == 104);

struct AudioUnitParameterStringFromValue
{
    AudioUnitParameterID inParamID;
    const AudioUnitParameterValue* inValue;
    CFStringRef outString;
};
static_assert(sizeof(AudioUnitParameterStringFromValue) == 24);

struct AudioUnitParameterValueFromString
{
    AudioUnitParameterID inParamID;
    CFStringRef inString;
    AudioUnitParameterValue outValue;
};
static_assert(sizeof(AudioUnitParameterValueFromString) == 24);

struct AudioUnitParameterNameInfo
{
    UInt32 inID;
    SInt32 inDesiredLength;
    CFStringRef outName;
};
static_assert(sizeof(AudioUnitParameterNameInfo) == 16);

struct AudioUnitCocoaViewInfo
{
    CFURLRef mCocoaAUViewBundleLocation;
    CFStringRef mCocoaAUViewClass[1];
};
static_assert(sizeof(AudioUnitCocoaViewInfo) == 16);

struct AUDependentParameter
{
    AudioUnitScope mScope;
    AudioUnitParameterID mParameterID;
};
static_assert(sizeof(AUDependentParameter) == 8);

using HostCallback_GetBeatAndTempo = OSStatus (*)(void* hostUserData, Float64* currentBeat, Float64* currentTempo);

struct HostCallbackInfo
{
    void* hostUserData = nullptr;
    HostCallback_GetBeatAndTempo beatAndTempoProc = nullptr;
    void* musicalTimeLocationProc = nullptr;
    void* transportStateProc = nullptr;
    void* transportStateProc2 = nullptr;
};
static_assert(sizeof(HostCallbackInfo) == 40);

struct AudioUnitParameter
{
    AudioUnit mAudioUnit;
    AudioUnitParameterID mParameterID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};
static_assert(sizeof(AudioUnitParameter) == 24);

struct AudioUnitProperty
{
    AudioUnit mAudioUnit;
    AudioUnitPropertyID mPropertyID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};
static_assert(sizeof(AudioUnitProperty) == 24);

struct AudioUnitEvent
{
    UInt32 mEventType;
    union
    {
        AudioUnitParameter mParameter;
        AudioUnitProperty mProperty;
    } mArgument;
};
static_assert(sizeof(AudioUnitEvent) == 32);

// Four-character code from a literal, most significant byte first.
constexpr UInt32 zvAuCode(const char (&text)[5])
{
    return UInt32(UInt8(text[0])) << 24 | UInt32(UInt8(text[1])) << 16 | UInt32(UInt8(text[2])) << 8
        | UInt32(UInt8(text[3]));
}
