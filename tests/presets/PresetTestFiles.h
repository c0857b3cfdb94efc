/*
 * Reads and writes whole files for the preset tests, creating parent folders on the way, and
 * builds an old-format record byte by byte.
 */
#pragma once

#include "presets/record/ZvGenericPreset.h"

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

namespace presettest
{
inline std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    // A file that can't be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void writeRecord(const std::filesystem::path& path, const ZvGenericPreset& r)
{
    // The assertion below returns from this helper only, so the calling test continues after a
    // failed write.
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(r.writeToFile(path));
}

// A version 0 record: header, name, pairs; no id, no payload.
inline std::vector<uint8_t> version0(double value)
{
    std::vector<uint8_t> b;
    // Appends the lowest byte first whatever the host's byte order. The eleven calls below make 44
    // bytes.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    u32(fourCC("zvbp"));
    u32(0);
    u32(0);
    u32(fourCC("ZVL "));
    u32(fourCC("GRLT"));
    u32(fourCC("****"));
    u32(0);
    u32(1);
    u32(fourCC("gain"));
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    // The low half goes first, so the two calls together store the double as eight little-endian
    // bytes.
    u32(uint32_t(bits));
    u32(uint32_t(bits >> 32));
    return b;
}
}
