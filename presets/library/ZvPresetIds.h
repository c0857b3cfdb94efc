#pragma once

// The id policy of the scan: every listed record gets an id unique in the list. A file that held its id at the
// last scan keeps it; a plain file (reached without a link) keeps its own before a link or a copy can claim it;
// an id-less plain file read whole gets a new id written into it, only while it is still the file the scan read
// (under the library's write lock); every other file gets a content-derived id in memory only. Scan thread.

#include "presets/record/ZvGenericPreset.h"

#include <cstdint>
#include <string>

namespace ZvPresetIds
{
// The writer gives back exactly the bytes of the file at `path` (in the file's own version): writing the
// record with another id then changes nothing else. A name cut at a NUL or a repeated id fails this.
bool writesBackByteForByte(const ZvGenericPreset& record, const std::string& path, std::uint32_t version);
// The next candidate after `id` when it is taken, salted by the path.
std::uint64_t mixed(std::uint64_t id, std::uint64_t salt);
}
