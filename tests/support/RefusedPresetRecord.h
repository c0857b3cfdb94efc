#pragma once

// A preset record with this product's maker and product whose payload ({"mSnapshots":5}) the plug-in refuses:
// it reads as a record, and applying it must change nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace zvtest
{
inline std::vector<std::uint8_t> refusedPresetRecord()
{
    const std::string hex = "7062767a0200000000000000204c565a544c52472a2a2a2a000000000000000081aa6d536e617073686f74"
                            "73057067736d0d0000000000000000000000";
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(std::uint8_t(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}
}
