#pragma once

#include "platform/vst3/ZvVst3Sdk.h"

#include <cstdint>
#include <vector>

namespace Zv::Vst3
{
enum class Vst2StateStatus
{
    ok,           // a VST2 wrapper state with a chunk: `chunk` holds its bytes
    notVst2State, // the stream does not start with the wrapper's "VstW" header
    noChunk,      // a well-formed wrapper state whose bank or program holds parameter values, not a chunk
    damaged       // a "VstW" header followed by something truncated, oversized or unknown
};

// What a VST2-to-VST3 wrapper saved: its bypass word and the VST2 bank or program with the plug-in's chunk.
struct Vst2WrapperState
{
    bool bypassed = false;
    bool isBank = false;         // "FBCh" bank; false for a single "FPCh" program
    int32_t fxId = 0;            // the VST2 unique id of the plug-in that saved it
    int32_t fxVersion = 0;
    int32_t currentProgram = 0;  // banks of format version 2 only; 0 otherwise
    std::vector<uint8_t> chunk;  // the plug-in's own chunk bytes, exactly as its getChunk returned them
};

// Tries to read a VST2 wrapper state from the stream's current position: the big-endian "VstW" header (its
// size, version and bypass word), then a "CcnK" bank or program. Every length is checked against the bytes
// the stream really holds before anything is allocated. The stream position is restored in every case.
// Never throws; `out` is filled only on ok. Host's user-interface thread (it allocates).
Vst2StateStatus tryReadVst2WrapperState(Steinberg::IBStream* stream, Vst2WrapperState& out) noexcept;

// A short English text for logs.
const char* describe(Vst2StateStatus status) noexcept;
}
