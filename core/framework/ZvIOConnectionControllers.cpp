/*
 * Forwards a plug-in's connection changes and meter reads to its processing host, which is fetched
 * anew on each call, so a call with no plug-in or no host ends early. Both meter readers announce
 * the read first and then share one helper that turns word ranges into host requests aimed
 * straight into the message's payload. They differ in the message id announced and in what happens
 * to words that no range covers.
 */
#include "core/framework/ZvIOConnectionControllers.h"

#include "core/framework/IVekPlugIn.h"
#include "core/messaging/DspMessage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
std::int64_t payloadWords(const DspMessage& message)
{
    // The cap at the largest 32-bit integer is what makes the later narrowing of offsets and
    // lengths to int lossless.
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(message.getSizeInWords(), std::numeric_limits<std::int32_t>::max()));
}

// Requests the whole payload, or each pair clipped to the payload, at its word offset.
void requestMeterWords(IVekPlugInProcessingHost& host, IVekPlugIn* plugIn, DspMessage& message, int pairCount,
                       const VekMeterReadRange* pairs)
{
    const std::int64_t words = payloadWords(message);
    auto* payload = message.getData();
    if (pairCount == 0 || pairs == nullptr)
    {
        // A nonzero count with a null list requests nothing, rather than falling back to the whole
        // payload.
        if (pairCount == 0 && words > 0)
            host.requestMeterData(plugIn, plugIn->getSlotRecord(), 0, static_cast<int>(words), payload);
        return;
    }
    for (int i = 0; i < pairCount; ++i)
    {
        const std::int64_t offset = pairs[i].offset;
        // With 10 words, the pair (8, 5) becomes (8, 2). A negative offset would enlarge the
        // remainder here, so the next test has to reject it.
        const std::int64_t length = std::min<std::int64_t>(pairs[i].length, words - offset);
        if (offset < 0 || offset >= words || length <= 0)
            continue;
        host.requestMeterData(plugIn, plugIn->getSlotRecord(), static_cast<int>(offset), static_cast<int>(length),
                              payload + offset * 4);
    }
}
}

void DspIOConnectionController::readMeters(DspMessage& message, int pairCount, const VekMeterReadRange* pairs)
{
    IVekPlugInProcessingHost* host = plugIn != nullptr ? plugIn->getProcessingHost() : nullptr;
    if (host == nullptr)
        return;
    host->announceMeterRead(0, plugIn, plugIn->getSlotRecord(), 0, nullptr);
    // Must precede the requests, which fill the same buffer; a whole read needs no clearing since
    // its request spans every word.
    if (pairCount != 0)
        std::memset(message.getData(), 0, static_cast<std::size_t>(payloadWords(message)) * 4);
    requestMeterWords(*host, plugIn, message, pairCount, pairs);
}

void ZvSharcIOConnectionController::sendConnection(std::int32_t messageId, int channel, int slot)
{
    IVekPlugInProcessingHost* host = plugIn != nullptr ? plugIn->getProcessingHost() : nullptr;
    if (host == nullptr)
        return;
    const std::int32_t data[3] = { messageId, channel, slot };
    host->sendCoefficients(0, plugIn, plugIn->getSlotRecord(), 3, data);
}

void ZvSharcIOConnectionController::connectOutput(int output, int slot) { sendConnection(outputMessageId, output, slot); }
void ZvSharcIOConnectionController::connectInput(int input, int slot) { sendConnection(inputMessageId, input, slot); }

void ZvSharcIOConnectionController::readMeters(DspMessage& message, int pairCount, const VekMeterReadRange* pairs)
{
    IVekPlugInProcessingHost* host = plugIn != nullptr ? plugIn->getProcessingHost() : nullptr;
    if (host == nullptr)
        return;
    // The announcement takes a list of ids by address, here a list of one.
    const std::int32_t id = meterMessageId;
    host->announceMeterRead(0, plugIn, plugIn->getSlotRecord(), 1, &id);
    requestMeterWords(*host, plugIn, message, pairCount, pairs);
}
