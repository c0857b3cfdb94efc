/*
 * Implements two byte streams behind one interface, one over a growing heap block and one over a C
 * file handle, with 0 for success and 1 for failure. The memory stream keeps 0 <= position <= used
 * <= capacity <= INT_MAX, and its casts and subtractions rely on that. Its writes append without
 * moving the read position, whereas a file has one position for both, so C requires a seek or
 * flush when going from writing to reading.
 */
#include "presets/record/ZvGenericPresetStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include <sys/types.h>

namespace
{
constexpr int64_t kMaxMemoryStreamSize = INT_MAX;

// A block of at least one byte, so that an empty stream is still open.
std::unique_ptr<uint8_t[]> allocateBlock(int64_t size)
{
    // nothrow turns a failed allocation into null, which the callers report as a closed stream or
    // a failed write.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<std::size_t>(std::max<int64_t>(size, 1))]);
}
}

MemoryStream::MemoryStream(int initialCapacity)
{
    capacity = std::max(initialCapacity, 0);
    buffer = allocateBlock(capacity);
    if (buffer == nullptr)
        capacity = 0;
}

MemoryStream::MemoryStream(const void* data, std::size_t size)
{
    // Returning here leaves the buffer null and the counters 0. Null data with size 0 passes and
    // gives an open, empty stream.
    if (size > static_cast<std::size_t>(kMaxMemoryStreamSize) || (size > 0 && data == nullptr))
        return;
    buffer = allocateBlock(static_cast<int64_t>(size));
    if (buffer == nullptr)
        return;
    if (size > 0)
        std::memcpy(buffer.get(), data, size);
    capacity = used = static_cast<int>(size);
}

int MemoryStream::write(std::size_t size, const void* data)
{
    if (buffer == nullptr || (size > 0 && data == nullptr))
        return 1;
    if (size == 0)
        return 0;
    // Compares with the room left, so no sum can overflow: at used = 2147483600, 47 bytes still
    // fit.
    if (size > static_cast<std::size_t>(kMaxMemoryStreamSize - used))
        return 1;
    const int64_t needed = int64_t(used) + int64_t(size);
    if (needed > capacity)
    {
        // With capacity and used at 100, adding 50 bytes grows the block to 200; adding 150 needs
        // 250, so it grows to 378.
        int64_t grown = int64_t(capacity) * 2;
        if (grown < needed)
            grown = needed + 128;
        grown = std::min(grown, kMaxMemoryStreamSize);
        auto block = allocateBlock(grown);
        if (block == nullptr)
            return 1;
        if (used > 0)
            std::memcpy(block.get(), buffer.get(), static_cast<std::size_t>(used));
        buffer = std::move(block);
        capacity = static_cast<int>(grown);
    }
    std::memcpy(buffer.get() + used, data, size);
    used += static_cast<int>(size);
    return 0;
}

int MemoryStream::read(std::size_t size, void* destination)
{
    if (buffer == nullptr || size > static_cast<std::size_t>(used - position))
        return 1;
    if (size > 0)
        std::memcpy(destination, buffer.get() + position, size);
    position += static_cast<int>(size);
    return 0;
}

uint32_t MemoryStream::seek(uint32_t newPosition)
{
    // Compared in 64 bits, since a position above INT_MAX would turn negative as an int.
    position = static_cast<int>(std::min<int64_t>(newPosition, used));
    return static_cast<uint32_t>(position);
}

StdFileStream::StdFileStream(FILE* f) : file(f) {}

StdFileStream::~StdFileStream()
{
    if (file != nullptr)
        std::fclose(file);
}

int StdFileStream::write(std::size_t size, const void* data)
{
    if (file == nullptr)
        return 1;
    if (size == 0)
        return 0;
    return std::fwrite(data, 1, size, file) == size ? 0 : 1;
}

int StdFileStream::read(std::size_t size, void* destination)
{
    if (file == nullptr)
        return 1;
    if (size == 0)
        return 0;
    return std::fread(destination, 1, size, file) == size ? 0 : 1;
}

uint32_t StdFileStream::tell() const
{
    if (file == nullptr)
        return 0;
    const off_t position = ftello(file);
    if (position < 0)
        return 0;
    return static_cast<uint32_t>(std::min<int64_t>(position, UINT32_MAX));
}

uint32_t StdFileStream::length() const
{
    if (file == nullptr)
        return 0;
    const off_t remembered = ftello(file);
    if (remembered < 0 || fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(file);
    // Restored before end is checked, so a failed measurement does not leave the file at its end.
    fseeko(file, remembered, SEEK_SET);
    if (end < 0)
        return 0;
    return static_cast<uint32_t>(std::min<int64_t>(end, UINT32_MAX));
}

uint32_t StdFileStream::seek(uint32_t position)
{
    if (file == nullptr)
        return 0;
    // Not clamped to the length, unlike the memory stream; tell() reports where the file really
    // stands.
    fseeko(file, static_cast<off_t>(position), SEEK_SET);
    return tell();
}

int StdFileStream::flush()
{
    if (file == nullptr)
        return 0;
    return std::fflush(file) == 0 ? 0 : 1;
}

int StdFileStream::close()
{
    if (file == nullptr)
        return 0;
    const int flushed = std::fflush(file);
    const int closed = std::fclose(file);
    // Cleared even after an error, because fclose gives up the handle either way and the
    // destructor must not close it again.
    file = nullptr;
    return flushed == 0 && closed == 0 ? 0 : 1;
}
