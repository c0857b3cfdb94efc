#pragma once

// A packed record of all parameter values of one plug-in: a 280-byte header, count doubles and an optional
// MessagePack tail (one JSON value). Multi-byte fields are in the byte order that the byte-order flag states:
// 0 when the record is in the byte order of the machine holding it.
//
// Threads: plain functions on one record; any thread, but the record must not be shared while it is changed.
// create, copyToNative and readTail allocate (message thread); the others do not.
// Ownership: a record is one block of exactly its total length. Whoever receives a new record owns it and
// releases it with `delete record` (or a std::unique_ptr<VekPlugInSnapshot>).

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>

struct VekPlugInSnapshot
{
    static constexpr std::size_t kHeaderSize = 280;
    // The byte-order flag written by swap: reads as 1 in the other byte order.
    static constexpr std::uint32_t kForeignFlag = 0x01000000u;
    // Bit 63 marks a time stamp (and a preset unique id); the rest are microseconds since 1970.
    static constexpr std::uint64_t kTimestampFlag = 0x8000000000000000ull;

    std::uint32_t totalLength;    // 0: 280 + 8 * count + tail length
    std::uint16_t version;        // 4
    std::uint8_t unused6;         // 6
    std::uint8_t hasTail;         // 7: 1 when a MessagePack tail follows the values
    std::uint32_t productId;      // 8: four-character code
    std::uint32_t manufacturerId; // 12: four-character code
    std::uint32_t byteOrder;      // 16: 0 native, else foreign
    std::uint32_t reserved20;     // 20 (never swapped)
    std::uint8_t unused24[236];   // 24
    std::uint32_t reserved260;    // 260
    std::uint64_t timestamp;      // 264: time stamp or preset unique id
    std::uint32_t unused272;      // 272
    std::uint32_t count;          // 276: number of values
    // 280: count IEEE 754 doubles, then the tail.

    double* values() { return reinterpret_cast<double*>(reinterpret_cast<unsigned char*>(this) + kHeaderSize); }
    const double* values() const
    {
        return reinterpret_cast<const double*>(reinterpret_cast<const unsigned char*>(this) + kHeaderSize);
    }

    // A new zeroed native record with room for count values and, when tail is given, its MessagePack
    // encoding as the tail (tail flag set). Writes total length, count and the tail; the caller writes the
    // identity fields and the values. nullptr when count is negative, the record would exceed 4 GiB or
    // memory runs out; never throws.
    static VekPlugInSnapshot* create(int count, const nlohmann::json* tail = nullptr);

    // Converts the record to the other byte order in place. false (and the record untouched) when its
    // lengths do not hold together.
    static bool swap(VekPlugInSnapshot* record);
    // swap when the byte-order flag marks the record foreign; true when the record is native afterwards.
    static bool swapIfForeign(VekPlugInSnapshot* record);

    // A new native copy of a record whose block is known to hold its total length (records made here).
    // nullptr when the lengths do not hold together or memory runs out.
    static VekPlugInSnapshot* copyToNative(const VekPlugInSnapshot* record);
    // The same for outside bytes: every length is checked against size before anything is read or allocated.
    static VekPlugInSnapshot* copyToNative(const void* bytes, std::size_t size);

    // True when size bytes hold a whole record: total length within 280 .. size, the values within the total
    // length, and (with the tail flag) at least one tail byte. Reads only the header.
    static bool isWellFormed(const void* bytes, std::size_t size);

    // The tail decoded from MessagePack (strict), or a null value without tail flag. Throws the JSON library's
    // parse_error for a malformed tail, a tail nested deeper than kMaxTailDepth or one outside the record.
    static nlohmann::json readTail(const VekPlugInSnapshot* record);

    // True when size bytes are exactly one MessagePack value whose every length lies inside them and whose
    // nesting stays within maxDepth. Reads without recursion or allocation, so damaged bytes can be screened
    // before a recursive decoder sees them. Any thread.
    static constexpr int kMaxTailDepth = 64;
    static bool isWellFormedMessagePack(const void* data, std::size_t size, int maxDepth = kMaxTailDepth);

    // Fields read and written in the record's byte order.
    static bool isForeign(const VekPlugInSnapshot* record) { return record->byteOrder != 0; }
    static std::uint32_t getTotalLength(const VekPlugInSnapshot* record);
    static std::uint32_t getCount(const VekPlugInSnapshot* record);
    static std::uint64_t getTimestamp(const VekPlugInSnapshot* record);
    static void setTimestamp(VekPlugInSnapshot* record, std::uint64_t value);
    // Stores makeTimestamp().
    static void stampNow(VekPlugInSnapshot* record);
    // Microseconds since 1 January 1970 with bit 63 set.
    static std::uint64_t makeTimestamp();

    // Records are blocks of their total length: released with delete, never made with new.
    static void operator delete(void* block) { ::operator delete(block); }
    static void* operator new(std::size_t) = delete;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
};

static_assert(sizeof(VekPlugInSnapshot) == VekPlugInSnapshot::kHeaderSize);
static_assert(offsetof(VekPlugInSnapshot, byteOrder) == 16);
static_assert(offsetof(VekPlugInSnapshot, reserved260) == 260);
static_assert(offsetof(VekPlugInSnapshot, timestamp) == 264);
static_assert(offsetof(VekPlugInSnapshot, count) == 276);
