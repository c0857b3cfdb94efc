#pragma once

// Channel connections and meter reads between a plug-in and the place where its DSP runs.
// A plug-in makes one for its processing host's runtime architecture when a host is attached, owns it,
// and deletes it when the host changes or goes. Each derived controller holds the plug-in it serves
// (not owned). Every operation runs on the message thread (the thread that owns the plug-in); none is
// ever called on the audio thread. Without a processing host every operation does nothing.

#include <cstdint>

class DspMessage;

// One range of the DSP meter block, in 32-bit words.
struct VekMeterReadRange
{
    std::int32_t offset;
    std::int32_t length;
};

class ZvIOConnectionController
{
public:
    // Message thread.
    virtual ~ZvIOConnectionController() = default;

    // Message thread: tells the DSP side that output channel `output` now feeds `slot`.
    virtual void connectOutput(int output, int slot) = 0;
    // Message thread: tells the DSP side that input channel `input` is now fed from `slot`.
    virtual void connectInput(int input, int slot) = 0;

    // Message thread: fills the payload of `message` with meter words. With pairCount 0 the whole payload is
    // requested; otherwise each (offset, length) range of `pairs` (pairCount entries, 32-bit words) is
    // requested into the payload at that word offset. A range outside the payload must not be written.
    virtual void readMeters(DspMessage& message, int pairCount, const VekMeterReadRange* pairs) = 0;

    // Message thread: message ids of the outboard protocol (input, output, meter); no-ops natively.
    virtual void setInputMessageId(int id) = 0;
    virtual void setOutputMessageId(int id) = 0;
    virtual void setMeterMessageId(int id) = 0;
};
