#pragma once

// The VST2 state block: a fixed header, one 16-byte record per parameter and a trailer carrying the preset
// record (tag 'zvps'). Words are in the byte order of the machine that wrote the block; a block of the other
// order is recognised by its marker and converted before use.
//
//   0   64        reserved, zero
//   64  4         marker 'endi'
//   68  4         version (1)
//   72  4         manufacturer code
//   76  4         type code
//   80  4         trailer flag (1 = a trailer follows the records)
//   84  4         record count N (<= 0: no records)
//   88  16 x N    records {u32 id, u32 0, f64 normalized value}
//   ..  4, 4      trailer length L, trailer tag 'zvps'
//   ..  L         preset record bytes
//   ..  0..3, 16  padding to a multiple of 4, then 16 spare zero bytes
//
// Plain functions on byte blocks: any thread except the audio thread (they allocate); none throws.

#include <cstddef>
#include <cstdint>
#include <vector>

class ZvVst2Chunk
{
public:
    static constexpr std::uint32_t kMarker = 0x656E6469;        // 'endi'
    static constexpr std::uint32_t kMarkerSwapped = 0x69646E65; // the marker written in the other byte order
    static constexpr std::uint32_t kTrailerTag = 0x7A767073;    // 'zvps'
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::uint32_t kNoPlugInId = 0xFFFFFFFF;
    static constexpr std::size_t kMarkerOffset = 64;
    static constexpr std::size_t kHeaderSize = 88;
    static constexpr std::size_t kRecordSize = 16;
    static constexpr std::size_t kSpareSize = 16;

    struct Record
    {
        std::uint32_t id = kNoPlugInId;
        double value = 0.0; // normalized, as the VST2 getParameter reports it
    };

    struct Header
    {
        std::uint32_t version = kVersion;
        std::uint32_t manufacturerCode = 0;
        std::uint32_t typeCode = 0;
        std::uint32_t trailerFlag = 1;
    };

    enum class Status
    {
        ok,
        tooShort,          // not even the header is there
        unknownMarker,     // the word at 64 is neither marker
        recordsTruncated,  // N records do not fit in the block
        trailerTruncated   // the trailer's words or its declared length run past the block
    };

    // What a block holds, in native byte order.
    Header header;
    bool wasByteSwapped = false;
    std::vector<Record> records;
    // The preset record bytes; empty when the block has no trailer, a foreign tag or L = 0.
    std::vector<std::uint8_t> trailer;

    // Reads a block of `byteSize` bytes. Every read is bounded by byteSize; `out` is filled only on ok.
    static Status tryParse(const void* block, std::size_t byteSize, ZvVst2Chunk& out) noexcept;

    // The size of a block with `recordCount` records and `trailerLength` record bytes: 112 + 16 N + L,
    // rounded up to a multiple of 4.
    static std::size_t sizeFor(std::size_t recordCount, std::size_t trailerLength) noexcept;

    // Writes a block in native order into `buffer`, resized to sizeFor (its storage is kept when the size is
    // unchanged) and zeroed first. The trailer words are written even when `trailer` is empty (L = 0).
    // False when memory runs out (the buffer is then empty).
    static bool write(std::vector<std::uint8_t>& buffer, const Header& header, const std::vector<Record>& records,
                      const std::uint8_t* trailerBytes, std::size_t trailerLength) noexcept;

    // A copy of the block with every header, record and trailer word byte-reversed and the preset bytes
    // unchanged. Only words that lie wholly inside byteSize are converted; the rest is copied as it is.
    // Empty when memory runs out.
    static std::vector<std::uint8_t> byteSwappedCopy(const void* block, std::size_t byteSize) noexcept;

    static const char* describe(Status status) noexcept;
};
