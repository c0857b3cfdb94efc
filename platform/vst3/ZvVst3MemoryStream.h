#pragma once

#include "platform/vst3/ZvVst3Object.h"

#include <cstdint>
#include <vector>

namespace Steinberg
{
// A growable IBStream in memory. Reads never pass the end; writes grow the buffer (kOutOfMemory when that
// fails) up to `maxSize` bytes (a stream that would grow past it refuses the write). Not thread-safe: one
// thread at a time, as VST3 hosts use state streams.
class MemoryStream : public FObject, public IBStream, public ISizeableStream
{
public:
    static constexpr int64 kDefaultMaxSize = int64(1) << 30;

    MemoryStream() = default;
    explicit MemoryStream(int64 maxSizeInBytes) : maxSize(maxSizeInBytes) {}
    // A stream over a copy of the bytes, positioned at 0.
    MemoryStream(const void* bytes, int64 size);

    ZV_VST3_OBJECT_METHODS(MemoryStream, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result = nullptr) override;
    tresult PLUGIN_API tell(int64* pos) override;
    tresult PLUGIN_API getStreamSize(int64& size) override;
    tresult PLUGIN_API setStreamSize(int64 size) override;

    const uint8_t* getData() const { return bytes.data(); }
    int64 getSize() const { return int64(bytes.size()); }
    const std::vector<uint8_t>& data() const { return bytes; }

private:
    std::vector<uint8_t> bytes;
    int64 position = 0;
    int64 maxSize = kDefaultMaxSize;
};
}
