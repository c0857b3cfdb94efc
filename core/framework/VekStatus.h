#pragma once

// The framework's integer status codes and their texts. Operations of the framework return an int status:
// kVekNoError on success, one of the codes below, or a code passed through from a processing host.

#include <cstdint>

enum VekStatus : std::int32_t
{
    kVekNoError = 0,
    kVekInvalidString = 1,
    kVekNoSuchPlugIn = 2,
    kVekNotEnoughRemoteCycles = 3,
    kVekNotEnoughRemoteMemory = 4, // also: a range outside a remote block or a plug-in state
    kVekNotEnoughMemory = 5,
    kVekNoHost = 6,
    kVekNoRemoteSlots = 7,
    kVekUnsupportedIsa = 8,
    kVekInstanceNotFound = 9, // also: a plug-in without DSP state memory
    kVekDspCodeNotFound = 10,
    kVekUnsupportedIOConfig = 11,
    kVekInvalidGraph = 12,
    kVekProcessMethodUnsupported = 13,
    kVekBoxOffline = 15,

    kVekDriverPacketTooLarge = -2006,
    kVekDriverOutOfMemory = -2005,
    kVekDriverInvalidParameter = -2004,
    kVekDriverNoDevice = -2003,
    kVekDriverInvalidFirmwareCommand = -2002,
    kVekDriverInvalidSampleRate = -2001,
    kVekDriverPermission = -2000,
};

// The fixed text of a status code ("No Error", "No host available", ...); "Unknown Error" for any code
// without one. Static text, never null. Any thread, audio thread included: no allocation, no lock.
const char* errorText(int code) noexcept;
