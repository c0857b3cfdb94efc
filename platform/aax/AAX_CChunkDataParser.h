#pragma once

// The typed parameter list carried by chunks of id 'elck'. Its byte layout is ours (no other format exists
// on this platform), all multi-byte fields little-endian:
//   u32 entry count (at least 1), then per entry:
//   u8 name length (1 .. 31), the name bytes (no terminator), u8 type, u8 value size, the value bytes.
// Types and their value sizes: 1 float (4), 2 int32 (4), 3 double (8), 4 int16 (2); any other type carries
// 0 .. 8 bytes and reads as 0. The data must end exactly after the last entry.
// Thread: the caller's; the parser owns only its entries.

#include "platform/aax/AAX_Types.h"

#include <cstdint>
#include <string>
#include <vector>

class AAX_CChunkDataParser
{
public:
    static constexpr AAX_CTypeID kChunkId = 0x656C636B; // 'elck'
    enum : std::int32_t
    {
        kTypeFloat = 1,
        kTypeInt32 = 2,
        kTypeDouble = 3,
        kTypeInt16 = 4,
    };
    struct Entry
    {
        std::string name;
        std::int32_t type = 0;
        double value = 0.0; // read according to the type
    };

    // Reads the chunk's data, bounded by its size. False, with no entries, for a null or damaged chunk.
    bool LoadChunk(const AAX_SPlugInChunk* chunk);
    // The same over bytes.
    bool LoadData(const std::uint8_t* data, std::size_t size);
    const std::vector<Entry>& Entries() const { return entries; }
    std::size_t NumEntries() const { return entries.size(); }
    void Clear() { entries.clear(); }

    // Writer: appends an entry; names are cut to 31 bytes. `raw` gives an entry of any type and bytes.
    void AddFloat(const char* name, float value);
    void AddInt32(const char* name, std::int32_t value);
    void AddDouble(const char* name, double value);
    void AddInt16(const char* name, std::int16_t value);
    void AddRaw(const char* name, std::uint8_t type, const std::vector<std::uint8_t>& bytes);
    // The data bytes of the entries added (for a chunk's data).
    const std::vector<std::uint8_t>& Data() const { return written; }
    std::uint32_t WrittenCount() const { return writtenCount; }

private:
    std::vector<Entry> entries;
    std::vector<std::uint8_t> written;
    std::uint32_t writtenCount = 0;
};
