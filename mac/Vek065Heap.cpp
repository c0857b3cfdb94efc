/*
 * Writes and reads the heap record as a run of header fields followed by the entries of both maps,
 * one group per block. The two counts come before the maps and tell the reader how many groups
 * belong to each. Keys and their order must stay the same in both branches, because the archiver
 * compares keys as it reads.
 */
#include "mac/Vek065Heap.h"

namespace
{
void writeMap(ZvArchiver& archiver, const std::map<std::uint32_t, Vek065Heap::Block>& map)
{
    for (const auto& [address, block] : map)
    {
        archiver.beginGroup();
        // The map key is written, not block.addr, so after a read each block's addr equals its
        // key.
        archiver.writeUInt32("addr", address);
        archiver.writeUInt32("size", block.size);
        archiver.writeBool("free", block.free);
        archiver.writeString("tag", block.tag.c_str());
        archiver.endGroup();
    }
}

void readMap(ZvArchiver& archiver, std::int32_t count, std::map<std::uint32_t, Vek065Heap::Block>& map)
{
    for (std::int32_t i = 0; i < count; ++i)
    {
        archiver.beginGroup();
        Vek065Heap::Block block;
        block.addr = archiver.readUInt32("addr");
        block.size = archiver.readUInt32("size");
        block.free = archiver.readBool("free");
        block.tag = archiver.readString("tag").get();
        archiver.endGroup();
        // emplace keeps the first block of an address; a later duplicate is dropped, so the map
        // can end up smaller than `count`.
        map.emplace(block.addr, std::move(block));
    }
}
}

void Vek065Heap::archive(ZvArchiver& archiver)
{
    if (!archiver.isReading())
    {
        archiver.writeString("mHeapName", name.c_str());
        archiver.writeUInt32("mBaseAddress", baseAddress);
        archiver.writeUInt32("mSize", size);
        archiver.writeBool("mUseEvenAlignment", useEvenAlignment);
        archiver.writeInt32("numBlocks", std::int32_t(blocks.size()));
        archiver.writeInt32("numFreeBlocks", std::int32_t(freeBlocks.size()));
        writeMap(archiver, blocks);
        writeMap(archiver, freeBlocks);
        return;
    }
    Vek065Heap read;
    read.name = archiver.readString("mHeapName").get();
    read.baseAddress = archiver.readUInt32("mBaseAddress");
    read.size = archiver.readUInt32("mSize");
    read.useEvenAlignment = archiver.readBool("mUseEvenAlignment");
    const std::int32_t numBlocks = archiver.readInt32("numBlocks");
    const std::int32_t numFreeBlocks = archiver.readInt32("numFreeBlocks");
    // Without this test a count of -1 would pass as an empty map, because the loop in readMap
    // would not run.
    if (numBlocks < 0 || numFreeBlocks < 0)
        throw ZvArchiver::malformedArchive();
    readMap(archiver, numBlocks, read.blocks);
    readMap(archiver, numFreeBlocks, read.freeBlocks);
    *this = std::move(read);
}
