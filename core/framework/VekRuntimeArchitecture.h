#pragma once

// Where a plug-in's DSP runs. The processing host answers it; the plug-in picks its IO connection
// controller and coefficient flusher from it:
//
//   value   place                              controller                        flusher
//   1, 9    outboard SHARC processor            ZvSharcIOConnectionController     VekSharcFlusher
//   10, 11  outboard DSP (with a DSP object)    DspIOConnectionController         DspFlusher
//   12      outboard DSP                        DspIOConnectionController         DspFlusher
//   13      native shell                        DspIOConnectionController         ZvShellFlusher -> plug-in
//   14      native shell, no delivery target    none                              ZvShellFlusher -> nothing
//   other   -                                   none                              none
//
// The VST3 and VST2 shells run 13; the AAX shell runs 14. 0 means "no processing host".
// Any other int32 value is representable and simply has no controller or flusher.

#include <cstdint>

enum VekRuntimeArchitecture : std::int32_t
{
    kVekArchitectureNone = 0,
    kVekArchitectureSharc = 1,
    kVekArchitectureSharc2 = 9,
    kVekArchitectureDspMac = 10, // DSP object suffix "_mac.dspobj"
    kVekArchitectureDsp3d = 11,  // DSP object suffix "_3d.dspobj"
    kVekArchitectureDsp = 12,
    kVekArchitectureNativeShell = 13,
    kVekArchitectureNativeShellNoTarget = 14,
};
