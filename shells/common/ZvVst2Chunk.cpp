/*
 * Converts between a flat state block and a header, a list of id and value records and an optional
 * trailer of raw bytes. Reading goes through tryParse, which tells the byte order from the marker,
 * has byteSwappedCopy turn a block of the opposite order round, and then reads both kinds with the
 * same native-order code. Writing goes through write, which takes its size from sizeFor and
 * produces native order. The offsets and the trailer layout are shared by the parser, the writer
 * and the swapper, so a layout change has to be made in all three. Running out of memory is
 * reported through the return value, not thrown.
 */
#include "shells/common/ZvVst2Chunk.h"

#include <cstring>
#include <new>

namespace
{
// Copies instead of casting the pointer, because a block from outside need not be aligned for a
// 32-bit read.
std::uint32_t readWord(const std::uint8_t* p) noexcept
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void writeWord(std::uint8_t* p, std::uint32_t v) noexcept { std::memcpy(p, &v, 4); }

void reverse(std::uint8_t* p, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n / 2; ++i)
    {
        const std::uint8_t t = p[i];
        p[i] = p[n - 1 - i];
        p[n - 1 - i] = t;
    }
}

// Counted in bytes: two 32-bit words, the payload's length and then its tag, ahead of the payload.
constexpr std::size_t kTrailerWords = 8;
}

std::size_t ZvVst2Chunk::sizeFor(std::size_t recordCount, std::size_t trailerLength) noexcept
{
    const std::size_t raw = kHeaderSize + kRecordSize * recordCount + kTrailerWords + trailerLength;
    // Rounds up to a multiple of four before the spare bytes are added: a raw size of 101 becomes
    // 104, and 104 stays 104.
    return ((raw + 3) & ~std::size_t(3)) + kSpareSize;
}

ZvVst2Chunk::Status ZvVst2Chunk::tryParse(const void* block, std::size_t byteSize, ZvVst2Chunk& out) noexcept
{
    // Also guards the later subtractions of kHeaderSize from byteSize, which are unsigned and
    // would wrap on a shorter block.
    if (block == nullptr || byteSize < kHeaderSize)
        return Status::tooShort;
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    const std::uint32_t marker = readWord(bytes + kMarkerOffset);
    if (marker != kMarker && marker != kMarkerSwapped)
        return Status::unknownMarker;

    try
    {
        std::vector<std::uint8_t> converted;
        if (marker == kMarkerSwapped)
        {
            converted = byteSwappedCopy(block, byteSize);
            // The copy differs in size only when its allocation failed and it came back empty.
            if (converted.size() != byteSize)
                return Status::tooShort;
            bytes = converted.data();
        }

        // Filled locally and moved to the caller at the very end, so a failed parse leaves out as
        // it was.
        ZvVst2Chunk chunk;
        chunk.wasByteSwapped = marker == kMarkerSwapped;
        chunk.header.version = readWord(bytes + 68);
        chunk.header.manufacturerCode = readWord(bytes + 72);
        chunk.header.typeCode = readWord(bytes + 76);
        chunk.header.trailerFlag = readWord(bytes + 80);
        std::int32_t count;
        std::memcpy(&count, bytes + 84, 4);
        // A negative count is read as no records.
        const std::size_t n = count > 0 ? std::size_t(count) : 0;
        // Divides the room instead of multiplying the count, so a huge count cannot overflow the
        // test. With room for 10 records, a count of 11 is refused before anything is allocated
        // for it.
        if (n > (byteSize - kHeaderSize) / kRecordSize)
            return Status::recordsTruncated;

        chunk.records.resize(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::uint8_t* r = bytes + kHeaderSize + kRecordSize * i;
            chunk.records[i].id = readWord(r);
            // The value starts at byte 8. Bytes 4 to 7 are not read, and write leaves them zero.
            std::memcpy(&chunk.records[i].value, r + 8, 8);
        }

        const std::size_t trailerAt = kHeaderSize + kRecordSize * n;
        // A block that announces a trailer but ends before its words was cut.
        if (chunk.header.trailerFlag != 0 && byteSize - trailerAt < kTrailerWords)
            return Status::trailerTruncated;
        if (chunk.header.trailerFlag != 0)
        {
            const std::uint32_t length = readWord(bytes + trailerAt);
            const std::uint32_t tag = readWord(bytes + trailerAt + 4);
            // A foreign tag or a zero length is no error: the trailer stays empty and the parse
            // succeeds.
            if (tag == kTrailerTag && length != 0)
            {
                // The length is compared with what remains after the two words: with 40 bytes
                // left, 40 passes and 41 is truncated. Bytes beyond the payload, such as padding,
                // are ignored.
                if (length > byteSize - trailerAt - kTrailerWords)
                    return Status::trailerTruncated;
                const std::uint8_t* first = bytes + trailerAt + kTrailerWords;
                chunk.trailer.assign(first, first + length);
            }
        }
        out = std::move(chunk);
        return Status::ok;
    }
    catch (const std::bad_alloc&)
    {
        return Status::tooShort;
    }
}

// The trailer flag is written as the caller gave it, not derived from trailerLength. With a flag
// of 0, tryParse skips the trailer even when a payload was written.
bool ZvVst2Chunk::write(std::vector<std::uint8_t>& buffer, const Header& header, const std::vector<Record>& records,
                        const std::uint8_t* trailerBytes, std::size_t trailerLength) noexcept
{
    if (trailerBytes == nullptr)
        trailerLength = 0;
    const std::size_t size = sizeFor(records.size(), trailerLength);
    try
    {
        buffer.resize(size);
    }
    catch (const std::bad_alloc&)
    {
        // A failed resize keeps the old contents, which could otherwise pass for the new block.
        buffer.clear();
        return false;
    }
    // A reused buffer keeps its old bytes through resize, so the gaps, padding and spare bytes
    // need clearing.
    std::memset(buffer.data(), 0, size);
    std::uint8_t* p = buffer.data();
    writeWord(p + 64, kMarker);
    writeWord(p + 68, header.version);
    writeWord(p + 72, header.manufacturerCode);
    writeWord(p + 76, header.typeCode);
    writeWord(p + 80, header.trailerFlag);
    const std::int32_t count = std::int32_t(records.size());
    std::memcpy(p + 84, &count, 4);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        std::uint8_t* r = p + kHeaderSize + kRecordSize * i;
        writeWord(r, records[i].id);
        std::memcpy(r + 8, &records[i].value, 8);
    }
    std::uint8_t* trailer = p + kHeaderSize + kRecordSize * records.size();
    // Both words are written even without a payload, matching the room sizeFor reserves for them.
    writeWord(trailer, std::uint32_t(trailerLength));
    writeWord(trailer + 4, kTrailerTag);
    if (trailerLength != 0)
        std::memcpy(trailer + kTrailerWords, trailerBytes, trailerLength);
    return true;
}

// Expects a block in the opposite byte order, since it reads the count after reversing it. A block
// shorter than the header comes back unchanged, and a failed allocation gives an empty vector.
std::vector<std::uint8_t> ZvVst2Chunk::byteSwappedCopy(const void* block, std::size_t byteSize) noexcept
{
    std::vector<std::uint8_t> copy;
    if (block == nullptr)
        return copy;
    try
    {
        copy.assign(static_cast<const std::uint8_t*>(block), static_cast<const std::uint8_t*>(block) + byteSize);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    std::uint8_t* p = copy.data();
    if (byteSize < kHeaderSize)
        return copy;
    // The bytes before offset 64 are left as they are.
    for (std::size_t offset = 64; offset < kHeaderSize; offset += 4)
        reverse(p + offset, 4);

    std::int32_t count;
    // Only readable now that the header words are reversed: before that, a count of 3 would read
    // as 0x03000000.
    std::memcpy(&count, p + 84, 4);
    const std::size_t n = count > 0 ? std::size_t(count) : 0;
    std::size_t at = kHeaderSize;
    // Stops at the last whole record, so a false count cannot lead past the end. tryParse rejects
    // such a block afterwards.
    for (std::size_t i = 0; i < n && byteSize - at >= kRecordSize; ++i, at += kRecordSize)
    {
        reverse(p + at, 4);
        reverse(p + at + 4, 4);
        reverse(p + at + 8, 8);
    }
    // If the records were cut short, at does not point to the trailer and its words must not be
    // touched. The payload is raw bytes and is not reversed in either case.
    const bool allRecords = n <= (byteSize - kHeaderSize) / kRecordSize;
    if (allRecords && readWord(p + 80) != 0 && byteSize - at >= kTrailerWords)
    {
        reverse(p + at, 4);
        reverse(p + at + 4, 4);
    }
    return copy;
}

const char* ZvVst2Chunk::describe(Status status) noexcept
{
    switch (status)
    {
    case Status::ok: return "ok";
    case Status::tooShort: return "shorter than the chunk header";
    case Status::unknownMarker: return "unknown byte-order marker";
    case Status::recordsTruncated: return "parameter records run past the end";
    case Status::trailerTruncated: return "preset trailer runs past the end";
    }
    return "unknown";
}
