/*
 * Reads and writes a list of named, typed values as little-endian bytes. The two directions share
 * no state: LoadChunk and LoadData fill entries, while the Add methods append to written, and
 * Clear empties only entries. To read back what was added, pass Data() to LoadData. Loading is all
 * or nothing, since entries are built in a local list and moved over only after the last check.
 */
#include "platform/aax/AAX_CChunkDataParser.h"

#include <algorithm>
#include <cstring>

namespace
{
// Zero marks an unknown type; LoadData then relaxes its size check and readValue reads no bytes.
std::size_t valueSizeOf(std::uint8_t type)
{
    switch (type)
    {
    case AAX_CChunkDataParser::kTypeFloat:
    case AAX_CChunkDataParser::kTypeInt32: return 4;
    case AAX_CChunkDataParser::kTypeDouble: return 8;
    case AAX_CChunkDataParser::kTypeInt16: return 2;
    default: return 0;
    }
}

// Little-endian value bytes of a known type as a double.
double readValue(std::uint8_t type, const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    // Runs from the last byte down, so the first byte ends up lowest: FE FF gives 0xFFFE, which
    // the int16 case turns into -2.
    for (std::size_t i = valueSizeOf(type); i-- > 0;)
        bits = (bits << 8) | p[i];
    switch (type)
    {
    case AAX_CChunkDataParser::kTypeFloat:
    {
        const auto word = std::uint32_t(bits);
        float f;
        std::memcpy(&f, &word, 4);
        return f;
    }
    case AAX_CChunkDataParser::kTypeInt32: return double(std::int32_t(std::uint32_t(bits)));
    case AAX_CChunkDataParser::kTypeDouble:
    {
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    case AAX_CChunkDataParser::kTypeInt16: return double(std::int16_t(std::uint16_t(bits)));
    default: return 0.0;
    }
}

void appendLe(std::vector<std::uint8_t>& out, std::uint64_t bits, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(std::uint8_t(bits >> (8 * i)));
}
}

bool AAX_CChunkDataParser::LoadChunk(const AAX_SPlugInChunk* chunk)
{
    // Cleared here as well, because the early return never reaches LoadData and would leave the
    // previous entries in place.
    entries.clear();
    if (chunk == nullptr || chunk->fSize <= 0)
        return false;
    return LoadData(chunk->Data(), std::size_t(chunk->fSize));
}

bool AAX_CChunkDataParser::LoadData(const std::uint8_t* data, std::size_t size)
{
    entries.clear();
    if (data == nullptr || size < 4)
        return false;
    // The smallest entry is a length, one name byte, a type and a value size. Twelve bytes of data
    // can therefore hold at most (12 - 4) / 4 = 2 entries, and this bound also keeps a damaged
    // count from causing a huge reserve below.
    const std::uint32_t count = std::uint32_t(data[0]) | (std::uint32_t(data[1]) << 8) |
                                (std::uint32_t(data[2]) << 16) | (std::uint32_t(data[3]) << 24);
    // An entry takes at least four bytes.
    if (count == 0 || count > (size - 4) / 4)
        return false;
    std::vector<Entry> read;
    read.reserve(count);
    std::size_t at = 4;
    for (std::uint32_t e = 0; e < count; ++e)
    {
        if (size - at < 1)
            return false;
        const std::size_t nameLength = data[at++];
        // The extra 2 covers the type and value size bytes. Each advance of at is checked
        // beforehand, so at never passes size and the unsigned subtraction cannot wrap.
        if (nameLength < 1 || nameLength > 31 || size - at < nameLength + 2)
            return false;
        Entry entry;
        entry.name.assign(reinterpret_cast<const char*>(data + at), nameLength);
        at += nameLength;
        const std::uint8_t type = data[at++];
        const std::size_t valueSize = data[at++];
        const std::size_t expected = valueSizeOf(type);
        // A known type must have its exact size; an unknown one may have up to 8 bytes, which are
        // skipped.
        if ((expected != 0 ? valueSize != expected : valueSize > 8) || size - at < valueSize)
            return false;
        entry.type = type;
        entry.value = readValue(type, data + at);
        at += valueSize;
        read.push_back(std::move(entry));
    }
    // Bytes left over after the last entry make the whole data invalid.
    if (at != size)
        return false;
    entries = std::move(read);
    return true;
}

void AAX_CChunkDataParser::AddRaw(const char* name, std::uint8_t type, const std::vector<std::uint8_t>& bytes)
{
    // Reserves the four count bytes, which are filled in at the end of each call.
    if (written.empty())
        written.assign(4, 0);
    // LoadData refuses an empty name, so a name needs at least one byte to be readable again.
    const std::size_t length = std::min<std::size_t>(std::strlen(name), 31);
    written.push_back(std::uint8_t(length));
    written.insert(written.end(), name, name + length);
    written.push_back(type);
    // The size field is a single byte, and LoadData accepts no value longer than 8 bytes.
    written.push_back(std::uint8_t(bytes.size()));
    written.insert(written.end(), bytes.begin(), bytes.end());
    ++writtenCount;
    // Rewriting the count after each entry keeps Data() complete at any moment; 258 entries give
    // 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        written[std::size_t(i)] = std::uint8_t(writtenCount >> (8 * i));
}

void AAX_CChunkDataParser::AddFloat(const char* name, float value)
{
    std::uint32_t bits;
    // Copies the bit pattern, not the number: 1.0f is 0x3F800000 and is written as 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    std::vector<std::uint8_t> bytes;
    appendLe(bytes, bits, 4);
    AddRaw(name, kTypeFloat, bytes);
}

void AAX_CChunkDataParser::AddInt32(const char* name, std::int32_t value)
{
    std::vector<std::uint8_t> bytes;
    appendLe(bytes, std::uint32_t(value), 4);
    AddRaw(name, kTypeInt32, bytes);
}

void AAX_CChunkDataParser::AddDouble(const char* name, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    std::vector<std::uint8_t> bytes;
    appendLe(bytes, bits, 8);
    AddRaw(name, kTypeDouble, bytes);
}

void AAX_CChunkDataParser::AddInt16(const char* name, std::int16_t value)
{
    std::vector<std::uint8_t> bytes;
    // Adding -2 under the name "a" appends 01 61 04 02 FE FF, which makes 10 bytes with the count.
    appendLe(bytes, std::uint16_t(value), 2);
    AddRaw(name, kTypeInt16, bytes);
}
