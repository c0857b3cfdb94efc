#pragma once

// A block of samples that the impulse display draws (a measured or computed impulse response).
//
// Thread: update() runs on the display's worker thread under the display's lock; the rest on the message
// thread. samples() and sampleCount() must stay valid and unchanged until the next update().

#include <cstddef>

class ImpulseSource
{
public:
    virtual ~ImpulseSource() = default;
    virtual const float* samples(int channel) = 0;
    virtual void update() = 0;
    virtual std::size_t sampleCount() = 0;
    virtual void setParameter(int index, double value, bool notify) = 0;
};
