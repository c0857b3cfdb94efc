#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One message from the parameter side to the DSP side: kind 0 is a coefficient block, any other
// kind an out-of-band message. The data block is owned and zero-filled when the message is made.
// Made, filled and deleted on the thread that flushes the parameter values (the message thread).
class DspMessage
{
public:
    static constexpr uint32_t kCoefficientBlock = 0;

    DspMessage(uint32_t kind, uint64_t sizeInBytes);
    ~DspMessage();

    DspMessage(const DspMessage&) = delete;
    DspMessage& operator=(const DspMessage&) = delete;

    uint32_t getKind() const { return kind; }
    // Size of the data in bytes.
    uint64_t getSize() const { return size; }
    // Size of the data in 32-bit words (the unit the processing host counts in).
    uint64_t getSizeInWords() const { return size / 4; }
    uint8_t* getData() { return data.get(); }
    const uint8_t* getData() const { return data.get(); }

private:
    uint32_t kind;
    uint64_t size;
    std::unique_ptr<uint8_t[]> data;
};

// The messages one flush produces, in delivery order; the list owns them.
using DspMessageList = std::vector<std::unique_ptr<DspMessage>>;
