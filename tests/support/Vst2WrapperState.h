#pragma once

// Test input: a state as a host's VST2-to-VST3 migration stores it, the "VstW" header followed by a chunk bank
// ("CcnK" / "FBCh") holding a plug-in's VST2 chunk. Header-only: the host tests link the toolkit's hosting.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace zvtest
{
inline void appendBigEndian(juce::MemoryBlock& block, std::uint32_t value)
{
    const std::uint8_t bytes[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                                   std::uint8_t(value)};
    block.append(bytes, 4);
}

// `declaredChunkSize` is what the bank says the chunk holds; a damaged state may claim more than follows.
inline juce::MemoryBlock vst2WrapperState(std::uint32_t vst2Id, const void* chunk, std::size_t chunkSize,
                                          std::uint32_t declaredChunkSize)
{
    juce::MemoryBlock block;
    block.append("VstW", 4);
    appendBigEndian(block, 8);
    appendBigEndian(block, 1);
    appendBigEndian(block, 0);
    block.append("CcnK", 4);
    appendBigEndian(block, std::uint32_t(152 + chunkSize));
    block.append("FBCh", 4);
    appendBigEndian(block, 2);
    appendBigEndian(block, vst2Id);
    appendBigEndian(block, 1);
    appendBigEndian(block, 1);
    appendBigEndian(block, 0);
    const char reserved[124] = {};
    block.append(reserved, sizeof reserved);
    appendBigEndian(block, declaredChunkSize);
    block.append(chunk, chunkSize);
    return block;
}
}
