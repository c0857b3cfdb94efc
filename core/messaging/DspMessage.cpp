/*
 * Allocates one byte even for size 0, so getData never returns null.
 */
#include "core/messaging/DspMessage.h"

DspMessage::DspMessage(uint32_t kindIn, uint64_t sizeInBytes)
    : kind(kindIn), size(sizeInBytes), data(new uint8_t[static_cast<std::size_t>(sizeInBytes > 0 ? sizeInBytes : 1)]())
{
}

DspMessage::~DspMessage() = default;
