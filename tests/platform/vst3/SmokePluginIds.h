/*
 * Gives the smoke plug-in and its tests one shared set of names and ids, so that neither side
 * keeps its own copy.
 */
#pragma once

// What the smoke plug-in declares and the test host expects.
#include <cstdint>
#include <string>

namespace zvsmoke
{
inline constexpr const char* kName = "Zv Smoke Gain";
inline constexpr const char* kVendor = "Zv Test Vendor";
inline constexpr const char* kVersion = "1.2.3.4";
inline constexpr const char* kSubCategories = "Fx|Tools";
inline constexpr const char* kBundleName = "ZvSmokeGain";
inline constexpr uint32_t kGainId = 0;
inline constexpr uint32_t kEffectUid[4] = {0x5A56534Du, 0x4F4B4531u, 0x9C2E4B7Au, 0x13D5E602u};
inline constexpr uint32_t kCompatibilityUid[4] = {0x5A56534Du, 0x4F4B4532u, 0x8B1F3A69u, 0x02C4D5F1u};
// The "New" id is the four words of kEffectUid written as hexadecimal without separators, so the
// two have to change together.
inline const std::string kCompatibilityJson =
    R"([{"New":"5A56534D4F4B45319C2E4B7A13D5E602","Old":["5653545A7673670000000000000000AB"]}])";
}
