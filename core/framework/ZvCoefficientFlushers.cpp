/*
 * Moves messages from a plug-in's parameter values to the place where its DSP runs. A flush first
 * checks that it has a target, then borrows a message list, has the values fill it, delivers the
 * entries in order and returns the list when the scope ends. The flushers differ in the target, in
 * which messages they request and in whether the message kind picks the call.
 */
#include "core/framework/ZvCoefficientFlushers.h"

#include "core/framework/IVekPlugIn.h"
#include "core/log/ZvDebugLog.h"
#include "core/messaging/DspMessage.h"
#include "core/parameters/IZvParameterValues.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

namespace
{
// Relaxed order is enough because the flag guards no other data.
std::atomic<bool> packetDump{ false };

// Answers 0 both for a missing plug-in and for one without a host.
int statusWordOf(const IVekPlugIn* plugIn)
{
    const IVekPlugInProcessingHost* host = plugIn != nullptr ? plugIn->getProcessingHost() : nullptr;
    return host != nullptr ? host->getStatusWord() : 0;
}

std::uint32_t wordsOf(const DspMessage& message)
{
    // Clamps before narrowing: 4294967296 words would wrap to 0 in a bare cast, but become
    // 4294967295 here.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(message.getSizeInWords(), std::numeric_limits<std::uint32_t>::max()));
}

// Hands the list back to the values even when a delivery throws.
class MessagesOnLoan
{
public:
    explicit MessagesOnLoan(Zv::IZvParameterValues& valuesIn) : values(valuesIn) {}
    ~MessagesOnLoan() { values.deleteMessages(list); }
    MessagesOnLoan(const MessagesOnLoan&) = delete;
    MessagesOnLoan& operator=(const MessagesOnLoan&) = delete;

    template <typename Deliver>
    void deliverEach(Deliver&& deliver)
    {
        for (const auto& message : list)
        {
            // The list may hold empty entries; both the dump and the delivery dereference the
            // message.
            if (!message)
                continue;
            // Read for each message, so a switch change can take effect in the middle of a list.
            if (isPacketDumpEnabled())
                logPacket(message->getData(), static_cast<std::size_t>(message->getSize()));
            deliver(*message);
        }
    }

    DspMessageList list;

private:
    Zv::IZvParameterValues& values;
};
}

void setPacketDumpEnabled(bool on) { packetDump.store(on, std::memory_order_relaxed); }
bool isPacketDumpEnabled() { return packetDump.load(std::memory_order_relaxed); }

void ZvShellFlusher::flush(Zv::IZvParameterValues& values)
{
    if (plugIn == nullptr)
        return;
    // Must exist before the values fill the list, so that the list also goes back if
    // computeCoefficients throws.
    MessagesOnLoan messages(values);
    values.computeCoefficients(messages.list);
    messages.deliverEach([this](const DspMessage& message) {
        if (message.getKind() == DspMessage::kCoefficientBlock)
            plugIn->receiveCoefficients(message);
        else
            plugIn->receiveMessage(message);
    });
}

int ZvShellFlusher::getHostStatusWord(const Zv::IZvParameterValues&) { return statusWordOf(plugIn); }

void DspFlusher::flush(Zv::IZvParameterValues& values)
{
    // Fetched once, so one flush sends its whole list to the same host.
    IVekPlugInProcessingHost* host = plugIn != nullptr ? plugIn->getProcessingHost() : nullptr;
    if (host == nullptr)
        return;
    MessagesOnLoan messages(values);
    values.computeCoefficients(messages.list);
    messages.deliverEach([this, host](const DspMessage& message) {
        if (message.getKind() == DspMessage::kCoefficientBlock)
            host->sendCoefficients(0, plugIn, plugIn->getSlotRecord(), wordsOf(message), message.getData());
        else
            host->sendMessage(0, plugIn, plugIn->getSlotRecord(), wordsOf(message), message.getData());
    });
}

int DspFlusher::getHostStatusWord(const Zv::IZvParameterValues&) { return statusWordOf(plugIn); }

void VekSharcFlusher::flush(Zv::IZvParameterValues& values)
{
    IVekPlugInProcessingHost* host = plugIn != nullptr ? plugIn->getProcessingHost() : nullptr;
    if (host == nullptr)
        return;
    MessagesOnLoan messages(values);
    values.computeAuxiliaryMessages(messages.list);
    messages.deliverEach([this, host](const DspMessage& message) {
        host->sendCoefficients(0, plugIn, plugIn->getSlotRecord(), wordsOf(message), message.getData());
    });
}

int VekSharcFlusher::getHostStatusWord(const Zv::IZvParameterValues&) { return statusWordOf(plugIn); }
