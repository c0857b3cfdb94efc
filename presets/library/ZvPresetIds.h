#pragma once

// The id policy of the scan: every listed record gets an id unique in the list. A file that held its id at the
// last scan keeps it; a plain file (reached without a link) keeps its own before a link or a copy can claim it;
// an id-less plain file read whole gets a new id written into it, only while it is still the file the scan read
// (under the library's write lock); every other file gets a content-derived id in memory only. Scan thread.

#include "presets/record/ZvGenericPreset.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZvPresetIds
{
// The writer gives back exactly the bytes of the file at `path` (in the file's own version): writing the
// record with another id then changes nothing else. A name cut at a NUL or a repeated id fails this.
bool writesBackByteForByte(const ZvGenericPreset& record, const std::string& path, std::uint32_t version);
// The content-derived id of a record listed at `path`, made unique against `taken` by the path.
template <typename Taken>
std::uint64_t freeContentUID(const ZvGenericPreset& record, const std::string& path, const Taken& taken)
{
    std::uint64_t id = record.makeContentUID();
    const std::uint64_t salt = std::hash<std::string>()(path);
    while (taken.count(id) != 0)
    {
        id = (id ^ salt) * 0x9E3779B97F4A7C15ull;
        id ^= id >> 29;
        id |= ZvGenericPreset::kUIDFlag;
    }
    return id;
}
}
