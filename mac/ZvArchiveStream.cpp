/*
 * Keeps the bytes in one vector that grows at its end, while a separate read position, shared by
 * readBytes and readChar, moves through it.
 */
#include "mac/ZvArchiveStream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

void ZvMemoryArchiveStream::writeFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf uses up a va_list, so measuring takes the copy and the real write takes `args`.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0)
    {
        const std::size_t start = bytes.size();
        // One more byte for the terminator, dropped below: a 4-character text grows the vector by
        // 5 and leaves 4.
        bytes.resize(start + std::size_t(length) + 1);
        std::vsnprintf(reinterpret_cast<char*>(bytes.data() + start), std::size_t(length) + 1, format, args);
        bytes.pop_back();
    }
    va_end(args);
}

void ZvMemoryArchiveStream::writeBytes(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

std::size_t ZvMemoryArchiveStream::readBytes(void* data, std::size_t size)
{
    // readPosition never passes the size, so the subtraction cannot wrap.
    const std::size_t n = std::min(size, bytes.size() - readPosition);
    if (n > 0)
        std::memcpy(data, bytes.data() + readPosition, n);
    readPosition += n;
    return n;
}

char ZvMemoryArchiveStream::readChar()
{
    // A stored zero byte looks the same as the end of the stream.
    return readPosition < bytes.size() ? char(bytes[readPosition++]) : '\0';
}

void ZvMemoryArchiveStream::writeChar(char c)
{
    bytes.push_back(std::uint8_t(c));
}
