/*
 * Serves reads and writes from one byte vector through a single shared position. Reading, writing
 * and seeking move that position, while resizing leaves it alone, so it can lie beyond the last
 * byte. Arguments are checked before the bytes or the position change, and a failed growth comes
 * back as a result code instead of an exception.
 */
#include "platform/vst3/ZvVst3MemoryStream.h"

#include <cstring>

namespace Steinberg
{
MemoryStream::MemoryStream(const void* source, int64 size)
{
    if (source != nullptr && size > 0)
        bytes.assign(static_cast<const uint8_t*>(source), static_cast<const uint8_t*>(source) + size);
}

tresult PLUGIN_API MemoryStream::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr || iid == nullptr)
        return kInvalidArgument;
    ZV_VST3_QUERY_INTERFACE(iid, obj, IBStream, IBStream)
    ZV_VST3_QUERY_INTERFACE(iid, obj, ISizeableStream, ISizeableStream)
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead != nullptr)
        *numBytesRead = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    // A position past the end leaves nothing available, so the read succeeds with 0 bytes. With 10
    // bytes stored and position 8, a request for 5 copies 2 and moves to 10.
    const int64 available = position < getSize() ? getSize() - position : 0;
    const int64 n = numBytes < available ? numBytes : available;
    if (n > 0)
        std::memcpy(buffer, bytes.data() + position, size_t(n));
    position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = int32(n);
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    // Returning here keeps an empty write from growing the buffer up to a position beyond its end.
    if (numBytes == 0)
        return kResultOk;
    // The write happens whole or not at all. With 4 bytes stored and position 6, writing 2 gives
    // end 8, and resize zeroes bytes 4 and 5 before the copy.
    const int64 end = position + numBytes;
    if (end > maxSize)
        return kResultFalse;
    try
    {
        if (end > getSize())
            bytes.resize(size_t(end));
    }
    catch (...)
    {
        return kOutOfMemory;
    }
    std::memcpy(bytes.data() + position, buffer, size_t(numBytes));
    position = end;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    switch (mode)
    {
    case kIBSeekSet:
        base = 0;
        break;
    case kIBSeekCur:
        base = position;
        break;
    case kIBSeekEnd:
        base = getSize();
        break;
    default:
        return kInvalidArgument;
    }
    // Testing base against maxSize - pos rejects a huge positive pos before base + pos could
    // overflow.
    if ((pos > 0 && base > maxSize - pos) || base + pos < 0)
        return kInvalidArgument;
    // Seeking past the end is allowed; a later write fills the gap with zeros.
    position = base + pos;
    if (result != nullptr)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::getStreamSize(int64& size)
{
    size = getSize();
    return kResultOk;
}

// Shrinking below the position does not move it: reads then return 0 bytes until a seek goes back.
tresult PLUGIN_API MemoryStream::setStreamSize(int64 size)
{
    if (size < 0 || size > maxSize)
        return kInvalidArgument;
    try
    {
        bytes.resize(size_t(size));
    }
    catch (...)
    {
        return kOutOfMemory;
    }
    return kResultOk;
}
}
