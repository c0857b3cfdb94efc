/*
 * Creates, checks, converts and copies packed records: a fixed header, count doubles and an
 * optional MessagePack tail. Incoming bytes pass readLengths and holdsTogether, which cope with
 * either byte order, before copyChecked allocates a copy and brings it into native order. readTail
 * screens the tail with checkMessagePack before the JSON decoder may recurse into it. Creating and
 * copying report failure as nullptr, whereas readTail throws parse errors.
 */
#include "core/parameters/VekPlugInSnapshot.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace
{
// The total length is stored in 32 bits, so a larger record could not state its own size.
constexpr std::size_t kMaxTotal = std::numeric_limits<std::uint32_t>::max();

std::uint16_t swapped16(std::uint16_t v) { return std::uint16_t((v >> 8) | (v << 8)); }
std::uint32_t swapped32(std::uint32_t v) { return __builtin_bswap32(v); }
std::uint64_t swapped64(std::uint64_t v) { return __builtin_bswap64(v); }

// Header fields read from raw bytes, in the byte order the flag states.
struct Lengths
{
    std::size_t total;
    std::size_t count;
    bool tail;
};

Lengths readLengths(const unsigned char* bytes)
{
    // The bytes may be unaligned, hence memcpy. Callers must provide a whole header, as the last
    // read ends at byte 279. The flag is only compared with zero, which works in either byte
    // order.
    std::uint32_t total, flag, count;
    std::memcpy(&total, bytes + 0, 4);
    std::memcpy(&flag, bytes + 16, 4);
    std::memcpy(&count, bytes + 276, 4);
    if (flag != 0)
    {
        total = swapped32(total);
        count = swapped32(count);
    }
    return {total, count, bytes[7] != 0};
}

bool holdsTogether(const Lengths& l, std::size_t size)
{
    if (l.total < VekPlugInSnapshot::kHeaderSize || l.total > size)
        return false;
    // Dividing the room instead of multiplying the count avoids overflow with a huge count. With
    // 20 bytes after the header, at most 2 doubles fit.
    if (l.count > (l.total - VekPlugInSnapshot::kHeaderSize) / sizeof(double))
        return false;
    // A flagged tail needs at least one byte after the values. Extra bytes without the flag are
    // accepted.
    const std::size_t valuesEnd = VekPlugInSnapshot::kHeaderSize + l.count * sizeof(double);
    return !l.tail || valuesEnd < l.total;
}

VekPlugInSnapshot* allocateZeroed(std::size_t total)
{
    // Values and tail follow the header in the same block, so its size comes from the caller, who
    // must ask for at least a header.
    void* block = ::operator new(total, std::nothrow);
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, total);
    return new (block) VekPlugInSnapshot();
}

VekPlugInSnapshot* copyChecked(const unsigned char* bytes, std::size_t size)
{
    if (bytes == nullptr || size < VekPlugInSnapshot::kHeaderSize)
        return nullptr;
    // The stated length is checked against the real size before it is used to allocate or copy, so
    // a damaged length can cause neither a huge allocation nor a read past the input. Input bytes
    // beyond that length are not copied.
    const Lengths l = readLengths(bytes);
    if (!holdsTogether(l, size))
        return nullptr;
    VekPlugInSnapshot* copy = allocateZeroed(l.total);
    if (copy == nullptr)
        return nullptr;
    std::memcpy(static_cast<void*>(copy), bytes, l.total);
    if (!VekPlugInSnapshot::swapIfForeign(copy))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}
}

namespace
{
// The two failures are kept apart because readTail passes malformed bytes to the decoder for its
// error message, but must not pass it bytes that nest too deeply.
enum class PackCheck { ok, malformed, tooDeep };

// Walks the values in the order a recursive decoder reads them: a fault met before the depth limit is one
// that the decoder meets within that depth too.
PackCheck checkMessagePack(const void* data, std::size_t size, int maxDepth)
{
    constexpr PackCheck malformed = PackCheck::malformed;
    // The upper bound on maxDepth also protects the fixed-size array of levels below.
    if (data == nullptr || maxDepth < 1 || maxDepth > VekPlugInSnapshot::kMaxTailDepth)
        return malformed;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t pos = 0;
    // Both helpers compare with size - pos, which cannot wrap because pos never passes size;
    // testing pos + n instead could overflow.
    const auto bigEndian = [&](std::size_t width, std::uint64_t& out) {
        if (size - pos < width)
            return false;
        out = 0;
        for (std::size_t i = 0; i < width; ++i)
            out = (out << 8) | bytes[pos++];
        return true;
    };
    const auto skip = [&](std::uint64_t n) {
        if (n > size - pos)
            return false;
        pos += std::size_t(n);
        return true;
    };

    // Items still to read at each open nesting level; level 0 holds the one top-level value.
    std::uint64_t remaining[VekPlugInSnapshot::kMaxTailDepth + 1];
    int depth = 0;
    remaining[0] = 1;
    // Example: the bytes 92 01 02 are an array of two integers. The first byte takes level 0 from
    // 1 to 0 and opens level 1 with 2; the integers bring that to 0, then both levels close and
    // depth ends at -1.
    while (depth >= 0)
    {
        if (remaining[depth] == 0)
        {
            --depth;
            continue;
        }
        --remaining[depth];
        if (pos >= size)
            return malformed;
        const std::uint8_t b = bytes[pos++];
        std::uint64_t n = 0;
        std::uint64_t items = 0; // children of a container
        // These values fit in their one byte: small positive and negative integers, nil, false and
        // true. The range tests that follow rely on them being gone.
        if (b <= 0x7F || b >= 0xE0 || b == 0xC0 || b == 0xC2 || b == 0xC3)
            continue;
        // A map entry is a key and a value, so 0x82 announces two entries and four items.
        if (b <= 0x8F)
            items = 2u * (b & 0x0Fu);
        else if (b <= 0x9F)
            items = b & 0x0Fu;
        else if (b <= 0xBF)
        {
            if (!skip(b & 0x1Fu))
                return malformed;
            continue;
        }
        else
        {
            // In this switch, continue finishes a scalar and goes on to the next item, while break
            // leads a container on to the depth check below.
            switch (b)
            {
                case 0xC4: case 0xD9: if (!bigEndian(1, n) || !skip(n)) return malformed; continue;
                case 0xC5: case 0xDA: if (!bigEndian(2, n) || !skip(n)) return malformed; continue;
                case 0xC6: case 0xDB: if (!bigEndian(4, n) || !skip(n)) return malformed; continue;
                // Extension values carry a type byte besides their data, hence n + 1. The fixed
                // sizes from 0xD4 to 0xD8 likewise skip 1, 2, 4, 8 or 16 data bytes plus one.
                case 0xC7: if (!bigEndian(1, n) || !skip(n + 1)) return malformed; continue;
                case 0xC8: if (!bigEndian(2, n) || !skip(n + 1)) return malformed; continue;
                case 0xC9: if (!bigEndian(4, n) || !skip(n + 1)) return malformed; continue;
                case 0xCA: case 0xCE: case 0xD2: if (!skip(4)) return malformed; continue;
                case 0xCB: case 0xCF: case 0xD3: if (!skip(8)) return malformed; continue;
                case 0xCC: case 0xD0: if (!skip(1)) return malformed; continue;
                case 0xCD: case 0xD1: if (!skip(2)) return malformed; continue;
                case 0xD4: if (!skip(2)) return malformed; continue;
                case 0xD5: if (!skip(3)) return malformed; continue;
                case 0xD6: if (!skip(5)) return malformed; continue;
                case 0xD7: if (!skip(9)) return malformed; continue;
                case 0xD8: if (!skip(17)) return malformed; continue;
                case 0xDC: if (!bigEndian(2, items)) return malformed; break;
                case 0xDD: if (!bigEndian(4, items)) return malformed; break;
                case 0xDE: if (!bigEndian(2, items)) return malformed; items *= 2u; break;
                case 0xDF: if (!bigEndian(4, items)) return malformed; items *= 2u; break;
                default: return malformed; // 0xC1 is never used
            }
        }
        // An empty container opens no level. With maxDepth 1, [1] and [[]] pass, but [[1]] is too
        // deep.
        if (items == 0)
            continue;
        // A count beyond the bytes fails at their end, still within the depth watch.
        if (depth + 1 > maxDepth)
            return PackCheck::tooDeep;
        remaining[++depth] = items;
    }
    // Bytes left over after the one top-level value make the data malformed.
    return pos == size ? PackCheck::ok : malformed;
}
}

bool VekPlugInSnapshot::isWellFormedMessagePack(const void* data, std::size_t size, int maxDepth)
{
    return checkMessagePack(data, size, maxDepth) == PackCheck::ok;
}

// The header fields not set here stay zero for the caller to fill. A null pointer means no tail,
// while a JSON null is encoded and does make one.
VekPlugInSnapshot* VekPlugInSnapshot::create(int count, const nlohmann::json* tail)
{
    if (count < 0)
        return nullptr;
    try
    {
        std::vector<std::uint8_t> encoded;
        if (tail != nullptr)
            encoded = nlohmann::json::to_msgpack(*tail);

        const std::size_t valuesEnd = kHeaderSize + std::size_t(count) * sizeof(double);
        // The first test keeps the subtraction in the second from wrapping below zero.
        if (valuesEnd > kMaxTotal || encoded.size() > kMaxTotal - valuesEnd)
            return nullptr;
        const std::size_t total = valuesEnd + encoded.size();

        VekPlugInSnapshot* record = allocateZeroed(total);
        if (record == nullptr)
            return nullptr;
        record->totalLength = std::uint32_t(total);
        record->byteOrder = 0;
        // Written here too, so that the tail can be found even before the caller fills the header.
        record->count = std::uint32_t(count);
        if (!encoded.empty())
        {
            std::memcpy(reinterpret_cast<unsigned char*>(record) + valuesEnd, encoded.data(), encoded.size());
            record->hasTail = 1;
        }
        return record;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

// Converts in place in either direction. The tail is left alone because MessagePack fixes its own
// byte order.
bool VekPlugInSnapshot::swap(VekPlugInSnapshot* record)
{
    if (record == nullptr)
        return false;
    // The lengths must be taken before the fields are swapped; the loop below uses l.count because
    // record->count is then in the other order.
    const Lengths l = readLengths(reinterpret_cast<const unsigned char*>(record));
    // The record's own length is all there is to trust; the values must lie inside it.
    if (!holdsTogether(l, l.total))
        return false;

    record->byteOrder = record->byteOrder == 0 ? kForeignFlag : 0;
    record->totalLength = swapped32(record->totalLength);
    record->version = swapped16(record->version);
    record->productId = swapped32(record->productId);
    record->manufacturerId = swapped32(record->manufacturerId);
    record->reserved260 = swapped32(record->reserved260);
    record->timestamp = swapped64(record->timestamp);
    record->count = swapped32(record->count);

    unsigned char* value = reinterpret_cast<unsigned char*>(record) + kHeaderSize;
    for (std::size_t i = 0; i < l.count; ++i, value += sizeof(std::uint64_t))
    {
        // The value is handled as an integer, so a swapped bit pattern is never loaded as a
        // double, which might alter it.
        std::uint64_t bits;
        std::memcpy(&bits, value, sizeof bits);
        bits = swapped64(bits);
        std::memcpy(value, &bits, sizeof bits);
    }
    return true;
}

bool VekPlugInSnapshot::swapIfForeign(VekPlugInSnapshot* record)
{
    if (record == nullptr)
        return false;
    return !isForeign(record) || swap(record);
}

VekPlugInSnapshot* VekPlugInSnapshot::copyToNative(const VekPlugInSnapshot* record)
{
    if (record == nullptr)
        return nullptr;
    // The size is the one the record states, so that much memory must be readable. For a buffer of
    // known size, the other overload checks the stated length against it.
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    return copyChecked(bytes, readLengths(bytes).total);
}

VekPlugInSnapshot* VekPlugInSnapshot::copyToNative(const void* bytes, std::size_t size)
{
    return copyChecked(static_cast<const unsigned char*>(bytes), size);
}

bool VekPlugInSnapshot::isWellFormed(const void* bytes, std::size_t size)
{
    if (bytes == nullptr || size < kHeaderSize)
        return false;
    // Only the layout is checked; the contents of the tail are not examined.
    return holdsTogether(readLengths(static_cast<const unsigned char*>(bytes)), size);
}

nlohmann::json VekPlugInSnapshot::readTail(const VekPlugInSnapshot* record)
{
    // The result is a JSON null, the same as for a tail that holds null.
    if (record == nullptr || record->hasTail == 0)
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    const Lengths l = readLengths(bytes);
    if (!holdsTogether(l, l.total))
        throw nlohmann::json::parse_error::create(110, kHeaderSize,
                                                  "snapshot record: the tail lies outside the record", nullptr);
    const std::size_t start = kHeaderSize + l.count * sizeof(double);
    // The decoder recurses once per nesting level: screen the bytes before it sees them.
    const PackCheck check = checkMessagePack(bytes + start, l.total - start, kMaxTailDepth);
    if (check == PackCheck::malformed) // the decoder names the fault in its own words
    {
        // The decoder is expected to throw here. Should it accept the bytes, its result is dropped
        // and the throw below still rejects them.
        [[maybe_unused]] const nlohmann::json unexpected =
            nlohmann::json::from_msgpack(bytes + start, bytes + l.total, true, true);
    }
    if (check != PackCheck::ok)
        throw nlohmann::json::parse_error::create(112, start, "snapshot record: the tail is nested too deeply or "
                                                  "is not one MessagePack value", nullptr);
    return nlohmann::json::from_msgpack(bytes + start, bytes + l.total, true, true);
}

std::uint32_t VekPlugInSnapshot::getTotalLength(const VekPlugInSnapshot* record)
{
    // This getter and the two below convert only the returned copy, leaving the record in its own
    // byte order. The record must not be null.
    return isForeign(record) ? swapped32(record->totalLength) : record->totalLength;
}

std::uint32_t VekPlugInSnapshot::getCount(const VekPlugInSnapshot* record)
{
    return isForeign(record) ? swapped32(record->count) : record->count;
}

std::uint64_t VekPlugInSnapshot::getTimestamp(const VekPlugInSnapshot* record)
{
    return isForeign(record) ? swapped64(record->timestamp) : record->timestamp;
}

void VekPlugInSnapshot::setTimestamp(VekPlugInSnapshot* record, std::uint64_t value)
{
    // Stored in the record's own order, so that a later swap of the whole record converts it
    // correctly.
    record->timestamp = isForeign(record) ? swapped64(value) : value;
}

void VekPlugInSnapshot::stampNow(VekPlugInSnapshot* record)
{
    setTimestamp(record, makeTimestamp());
}

std::uint64_t VekPlugInSnapshot::makeTimestamp()
{
    // 100-nanosecond ticks divided by 10, truncated: microseconds.
    const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
                           since1970)
                           .count();
    // A clock reading of 1.5 seconds is 15,000,000 ticks, which gives 1,500,000 before the flag is
    // merged in.
    return (std::uint64_t(ticks) / 10u) | kTimestampFlag;
}
