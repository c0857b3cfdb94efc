#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The byte stream a ZvArchiver reads or writes.
//
// Threads: one thread at a time per stream.
class ZvArchiveStream
{
public:
    virtual ~ZvArchiveStream() = default;

    // Any thread: appends the printf-formatted text.
    virtual void writeFormatted(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // Any thread: appends `size` bytes.
    virtual void writeBytes(const void* data, std::size_t size) = 0;
    // Any thread: reads up to `size` bytes, answers how many were read.
    virtual std::size_t readBytes(void* data, std::size_t size) = 0;
    // Any thread: the next character, 0 at the end of the stream.
    virtual char readChar() = 0;
    // Any thread: appends one character.
    virtual void writeChar(char c) = 0;
};

// A stream over bytes in memory: writes append, reads start at the first byte.
class ZvMemoryArchiveStream final : public ZvArchiveStream
{
public:
    ZvMemoryArchiveStream() = default;
    explicit ZvMemoryArchiveStream(std::vector<std::uint8_t> contents) : bytes(std::move(contents)) {}

    void writeFormatted(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void writeBytes(const void* data, std::size_t size) override;
    std::size_t readBytes(void* data, std::size_t size) override;
    char readChar() override;
    void writeChar(char c) override;

    const std::vector<std::uint8_t>& getBytes() const { return bytes; }

private:
    std::vector<std::uint8_t> bytes;
    std::size_t readPosition = 0;
};
