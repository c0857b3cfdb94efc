/*
 * Turns a status number into its English text through one switch, with no state and no table whose
 * order must match the enum. The parameter is a plain int because codes passed through from a
 * processing host arrive here too. The result points to a string literal, so a caller may keep it
 * and must not free it.
 */
#include "core/framework/VekStatus.h"

const char* errorText(int code) noexcept
{
    switch (code)
    {
        case kVekNoError: return "No Error";
        case kVekInvalidString: return "Invalid String";
        case kVekNoSuchPlugIn: return "No Such Plug In";
        case kVekNotEnoughRemoteCycles: return "Not enough cycles available on remote host";
        case kVekNotEnoughRemoteMemory: return "Not enough memory available on remote host";
        case kVekNotEnoughMemory: return "Not enough memory available";
        case kVekNoHost: return "No host available";
        case kVekNoRemoteSlots: return "No enough slots available on remote host";
        case kVekUnsupportedIsa: return "ISA of remote host not supported by plugin";
        case kVekInstanceNotFound: return "Plugin Instance not found";
        case kVekDspCodeNotFound: return "Plugin is damaged and DSP code was not found";
        case kVekUnsupportedIOConfig: return "Unsupported I/O Configuration for Plugin";
        case kVekInvalidGraph: return "Attempt to instantiate plugin on an invalid Graph";
        case kVekProcessMethodUnsupported: return "Host Process Method Unsupported";
        case kVekBoxOffline: return "Box is Offline";
        case kVekDriverPacketTooLarge: return "Vek Driver Error: Packet too large";
        case kVekDriverOutOfMemory: return "Vek Driver Error: Out of Memory";
        case kVekDriverInvalidParameter: return "Vek Driver Error: Invalid Parameter";
        case kVekDriverNoDevice: return "Vek Driver Error: No Device Available";
        case kVekDriverInvalidFirmwareCommand: return "Vek Driver Error: Invalid Firmware Command";
        case kVekDriverInvalidSampleRate: return "Vek Driver Error: Invalid Sample Rate";
        case kVekDriverPermission: return "Vek Driver Error: Permission Error";
        // Takes gaps in the numbering as well as foreign codes: 14, between 13 and 15, ends here,
        // and so does -2007. A new enumerator also lands here until it gets its own case.
        default: return "Unknown Error";
    }
}
