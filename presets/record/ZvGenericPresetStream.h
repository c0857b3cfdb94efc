#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// A small byte stream that preset records are written to and read from.
// Streams live on the stack of the one operation that writes or reads a record; one thread at a time
// (the message thread for files and host state, a host thread for state calls). Never on the audio thread.
class ZvGenericPresetStream
{
public:
    virtual ~ZvGenericPresetStream() = default;

    // True when the stream can be written or read.
    virtual bool isOpen() const = 0;
    // Appends size bytes. 0 when all were written, nonzero otherwise.
    virtual int write(std::size_t size, const void* data) = 0;
    // Copies the next size bytes. 0 when all were read, nonzero otherwise (a short read may leave part of
    // destination filled for a file; a memory stream leaves it untouched).
    virtual int read(std::size_t size, void* destination) = 0;
    // Current read position in bytes from the start.
    virtual uint32_t tell() const = 0;
    // Total number of bytes in the stream.
    virtual uint32_t length() const = 0;
    // Sets the read position (absolute) and returns the new position.
    virtual uint32_t seek(uint32_t position) = 0;
};

// A growable heap block (host state). Writes always append at the end, whatever the read position.
class MemoryStream final : public ZvGenericPresetStream
{
public:
    // For writing: an empty block of the initial capacity.
    explicit MemoryStream(int initialCapacity);
    // For reading: a copy of the given bytes, positioned at the start. More than 2^31 - 1 bytes give a
    // stream that is not open.
    MemoryStream(const void* data, std::size_t size);
    ~MemoryStream() override = default;

    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    bool isOpen() const override { return buffer != nullptr; }
    // Grows the block to twice its capacity, or to length + size + 128 when doubling is not enough;
    // 1 when the block cannot be made large enough (the stream is then unchanged).
    int write(std::size_t size, const void* data) override;
    // 1 and nothing copied when fewer than size bytes remain.
    int read(std::size_t size, void* destination) override;
    uint32_t tell() const override { return static_cast<uint32_t>(position); }
    uint32_t length() const override { return static_cast<uint32_t>(used); }
    // Clamped to 0 .. length.
    uint32_t seek(uint32_t newPosition) override;

    // The bytes written so far (length() of them).
    const uint8_t* getBuffer() const { return buffer.get(); }
    int getCapacity() const { return capacity; }

private:
    std::unique_ptr<uint8_t[]> buffer;
    int capacity = 0;
    int used = 0;
    int position = 0;
};

// A C library file (preset files). The caller opens the file with fopen and hands the handle over; the
// stream owns it and closes it when it goes (or earlier, through close()).
class StdFileStream final : public ZvGenericPresetStream
{
public:
    explicit StdFileStream(FILE* file);
    ~StdFileStream() override;

    StdFileStream(const StdFileStream&) = delete;
    StdFileStream& operator=(const StdFileStream&) = delete;

    bool isOpen() const override { return file != nullptr; }
    int write(std::size_t size, const void* data) override;
    int read(std::size_t size, void* destination) override;
    // 0 when the position cannot be had; positions beyond 2^32 - 1 read as 2^32 - 1.
    uint32_t tell() const override;
    // Seeks to the end and back; 0 when the file cannot be measured.
    uint32_t length() const override;
    uint32_t seek(uint32_t position) override;

    // Flushes the C library's buffer to the system. 0 on success.
    int flush();
    // Flushes and closes the file now and reports the result of both (0 on success); the stream is then
    // not open. Closing a stream that is not open returns 0.
    int close();
    FILE* getFile() const { return file; }

private:
    FILE* file;
};
