#pragma once

#include "mac/ZvArchiver.h"

#include <cstdint>
#include <map>
#include <string>

// The archive record of a processing-side block heap: its name, address range, alignment and the maps of
// blocks and free blocks, each keyed by address.
//
// Threads: one thread at a time.
class Vek065Heap final : public ZvArchivable
{
public:
    struct Block
    {
        std::uint32_t addr = 0;
        std::uint32_t size = 0;
        bool free = false;
        std::string tag;
        bool operator==(const Block&) const = default;
    };

    std::string name;
    std::uint32_t baseAddress = 0;
    std::uint32_t size = 0;
    bool useEvenAlignment = false;
    std::map<std::uint32_t, Block> blocks;
    std::map<std::uint32_t, Block> freeBlocks;

    const char* className() const override { return "Vek065Heap"; }
    // Reading replaces every field only when the whole record was read; a negative count is malformed.
    void archive(ZvArchiver& archiver) override;
};
