#pragma once

// The table of compiled-in resources that getEmbeddedResource searches: entries are found by the 31-hash of
// their name and then compared by name, so that a foreign name with the same hash finds nothing.
//
// Threads: message thread only.

#include <cstddef>
#include <cstdint>

struct ZvEmbeddedResource
{
    const char* name;
    const void* data;
    std::size_t size;
};

// Message thread: the hash of the name's bytes taken as signed 8-bit values, h = 31 h + byte from 0.
std::uint32_t embeddedResourceHash(const char* name);
// Message thread: installs the table (not owned; it must outlive every lookup); null restores the compiled-in one.
void setEmbeddedResourceTable(const ZvEmbeddedResource* entries, std::size_t count);
// Any thread: the compiled-in table (the knob frames drawn by tools/imagegen).
const ZvEmbeddedResource* compiledInResources(std::size_t& count);
