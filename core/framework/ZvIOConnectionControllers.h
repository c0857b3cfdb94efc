#pragma once

// The IO connection controllers a plug-in makes for its processing host's architecture: the DSP one
// (outboard DSP architectures and the native shell) and the SHARC one (outboard SHARC processors).
// Thread contract: as ZvIOConnectionController (message thread only). Both hold the plug-in they serve
// (not owned) and do nothing while it has no processing host.

#include "core/framework/ZvIOConnectionController.h"

#include <cstdint>

class IVekPlugIn;

class DspIOConnectionController : public ZvIOConnectionController
{
public:
    explicit DspIOConnectionController(IVekPlugIn* plugIn) : plugIn(plugIn) {}

    // Connections and message ids have no meaning on this side.
    void connectOutput(int, int) override {}
    void connectInput(int, int) override {}

    // Announces the read, then requests the whole payload (pairCount 0), or zeroes the payload and requests
    // each pair into it. Pairs are clipped to the payload; a pair outside it (or of no length) is skipped.
    void readMeters(DspMessage& message, int pairCount, const VekMeterReadRange* pairs) override;

    void setInputMessageId(int) override {}
    void setOutputMessageId(int) override {}
    void setMeterMessageId(int) override {}

    IVekPlugIn* getPlugIn() const { return plugIn; }

private:
    IVekPlugIn* plugIn;
};

class ZvSharcIOConnectionController : public ZvIOConnectionController
{
public:
    explicit ZvSharcIOConnectionController(IVekPlugIn* plugIn) : plugIn(plugIn) {}

    // Sends {message id, channel, slot} through the host's coefficient send.
    void connectOutput(int output, int slot) override;
    void connectInput(int input, int slot) override;

    // Announces the read with the meter id, then requests the whole payload (pairCount 0) or each pair,
    // clipped to the payload; words outside every pair keep their contents.
    void readMeters(DspMessage& message, int pairCount, const VekMeterReadRange* pairs) override;

    void setInputMessageId(int id) override { inputMessageId = id; }
    void setOutputMessageId(int id) override { outputMessageId = id; }
    void setMeterMessageId(int id) override { meterMessageId = id; }

    IVekPlugIn* getPlugIn() const { return plugIn; }
    std::int32_t getInputMessageId() const { return inputMessageId; }
    std::int32_t getOutputMessageId() const { return outputMessageId; }
    std::int32_t getMeterMessageId() const { return meterMessageId; }

private:
    void sendConnection(std::int32_t messageId, int channel, int slot);

    IVekPlugIn* plugIn;
    std::int32_t inputMessageId = 1;
    std::int32_t outputMessageId = 2;
    std::int32_t meterMessageId = 3;
};
