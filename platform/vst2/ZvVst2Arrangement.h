#pragma once

// Speaker arrangements held by an effect: made for a channel count, copied from a host's record.
// Threads: the host's UI thread.

#include "platform/vst2/ZvVst2Abi.h"

#include <memory>

namespace Zv::Vst2
{
class ZvVst2Arrangement
{
public:
    // Mono for 1 channel, stereo for 2, user-defined otherwise (at most 8 speakers kept).
    explicit ZvVst2Arrangement(int channels = 2) { reset(channels); }

    void reset(int channels);
    // Copies a host record: its type, count and the speakers that fit (at most 8). False for null.
    bool copyFrom(const SpeakerArrangement* source);
    void copyFrom(const ZvVst2Arrangement& source) { record = source.record; }

    int channels() const { return record.numChannels; }
    SpeakerArrangement* get() { return &record; }
    const SpeakerArrangement* get() const { return &record; }

private:
    SpeakerArrangement record{};
};
}
