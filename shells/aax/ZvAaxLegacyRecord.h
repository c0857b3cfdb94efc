#pragma once

// The 1052-byte state record of a channel-strip plug-in of the same family (chunk 'All '), stored
// big-endian, and the parameter ids its fields feed. Thread: the caller's; plain data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class ZvAaxLegacyRecord
{
public:
    static constexpr std::size_t kSize = 1052;
    static constexpr std::uint32_t kChunkId = 0x416C6C20; // 'All '

    // One value the record gives for a parameter id.
    struct Value
    {
        std::uint32_t id;
        double value;
    };

    // From the first kSize bytes (the caller checks that there are that many). A record of version 1
    // reads -0.000001 at offset 48.
    ZvAaxLegacyRecord(const std::uint8_t* data, std::int32_t version);

    // In the order values are reported to the host on a restore / compared against the current state.
    std::vector<Value> restoreOrder() const;
    std::vector<Value> compareOrder() const;

    std::uint32_t u32(std::size_t offset) const;
    double f64(std::size_t offset) const;
    // 20 log10 of the linear f64 at offset, in single precision.
    double decibels(std::size_t offset) const;
    // The type word of band record k (0 .. 7), decoded by the record's own rule.
    std::uint32_t bandType(int k) const;

private:
    std::array<std::uint8_t, kSize> bytes{};
    std::int32_t version;
};
