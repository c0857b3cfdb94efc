#pragma once

// Basic types, numbers and records of our AAX stand-in layer. There is no AAX SDK on Linux: this layer is
// written from what our shell expects of it. Numbers marked "ours" are this layer's own choice.
// Any thread; plain data.

#include <cstddef>
#include <cstdint>
#include <string>

using AAX_Result = std::int32_t;
using AAX_CTypeID = std::uint32_t;
using AAX_CParamID = const char*;
using AAX_CFieldIndex = std::int32_t;
using AAX_CBoolean = std::uint8_t;
using AAX_CPropertyID = std::int32_t;
using AAX_CProcPtrID = std::int32_t;
using AAX_EStemFormat = std::int32_t;
using AAX_EUpdateSource = std::int32_t;

// Results.
enum : AAX_Result
{
    AAX_SUCCESS = 0,
    AAX_ERROR_INVALID_PARAMETER_ID = -20001,
    AAX_ERROR_INVALID_STRING_CONVERSION = -20002, // ours
    AAX_ERROR_NULL_OBJECT = -20004,
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    AAX_ERROR_INVALID_CHUNK_ID = -20007,
    AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008, // ours
    AAX_ERROR_UNIMPLEMENTED = -20009,
    AAX_ERROR_INVALID_PARAMETER_INDEX = -20010,
    AAX_ERROR_NOT_INITIALIZED = -20011,  // ours: the effect has not been initialised
    AAX_ERROR_INVALID_ARGUMENT = -20012, // ours: a non-finite value
    AAX_ERROR_MODULE_IN_USE = -20013,    // ours: objects of the module still live
    AAX_ERROR_INVALID_CHUNK_DATA = -20014, // ours: the chunk's data cannot be read
};

// Stem formats: the channel count in the low 16 bits, the layout index in the high 16 bits.
enum : AAX_EStemFormat
{
    AAX_eStemFormat_Mono = 1,
    AAX_eStemFormat_Stereo = 65538,
};
constexpr std::int32_t AAX_StemFormatChannelCount(AAX_EStemFormat format) { return format & 0xFFFF; }
constexpr std::int32_t AAX_StemFormatIndex(AAX_EStemFormat format) { return (format >> 16) & 0xFFFF; }

// Properties of effects, components and meters (names of 60 and 306 are ours).
enum : AAX_CPropertyID
{
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_PlugInID_AudioSuite = 14,
    AAX_eProperty_RelatedPlugInList_A = 22,
    AAX_eProperty_RelatedPlugInList_B = 23,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_LatencySamples = 56,
    AAX_eProperty_Component60 = 60,
    AAX_eProperty_MeterType = 200,
    AAX_eProperty_MeterOrientation = 201,
    AAX_eProperty_Effect306 = 306,
};

// Factory procedures an effect registers.
enum : AAX_CProcPtrID
{
    AAX_eProcPtrID_Create_EffectParameters = 0,
    AAX_eProcPtrID_Create_EffectGUI = 1,
    AAX_eProcPtrID_Create_EffectDirectData = 5,
};

enum : std::int32_t
{
    AAX_eResourceType_PageTable = 1,
    AAX_eDataInPortType_Unbuffered = 1,
    AAX_ePrivateDataOptions_DefaultOptions = 0,
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1,
    AAX_eParameterOrientation_Default = 0,
};

// Actions of the algorithm's instance initialisation.
enum AAX_EComponentInstanceInitAction : std::int32_t
{
    AAX_eComponentInstanceInitAction_AddingNewInstance = 0,
    AAX_eComponentInstanceInitAction_RemovingInstance = 1,
    AAX_eComponentInstanceInitAction_ResetInstance = 2,
};

// The version ACFGetSDKVersion answers (ours: stand-in layer 1.0).
constexpr std::uint64_t AAX_StandInSdkVersion = 0x0000000100000000ull;

// Manufacturer, product and plug-in id of one related plug-in.
struct AAX_SIDTriad
{
    std::uint32_t mManufacturerID = 0;
    std::uint32_t mProductID = 0;
    std::uint32_t mPlugInID = 0;
};

// A text passed between host and effect.
class AAX_CString
{
public:
    AAX_CString() = default;
    explicit AAX_CString(const char* text) { Set(text); }
    void Set(const char* text) { value = text != nullptr ? text : ""; }
    const char* Get() const { return value.c_str(); }
    std::uint32_t Length() const { return static_cast<std::uint32_t>(value.size()); }

private:
    std::string value;
};

// A state chunk: a 56-byte header, then fSize bytes of data. The host allocates header and data in one block.
struct AAX_SPlugInChunk
{
    static constexpr std::size_t kHeaderSize = 56;

    std::int32_t fSize;
    std::int32_t fVersion;
    std::uint32_t fManID;
    std::uint32_t fProductID;
    std::uint32_t fPlugInID;
    std::uint32_t fChunkID;
    std::uint8_t fName[32];
    std::uint8_t fData[1];

    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(this) + kHeaderSize; }
    const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(this) + kHeaderSize; }
};
static_assert(offsetof(AAX_SPlugInChunk, fData) == AAX_SPlugInChunk::kHeaderSize);

// Curve kinds of GetCurveData.
constexpr AAX_CTypeID AAX_eCurveType_EQ = 0x41586571;       // 'AXeq'
constexpr AAX_CTypeID AAX_eCurveType_Dynamics = 0x41586479; // 'AXdy'
