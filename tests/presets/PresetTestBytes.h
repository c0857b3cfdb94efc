/*
 * Builds preset records and raw byte images for the tests, and turns records back into forms that
 * compare exactly. Hex text becomes bytes through one parser, which the hand-made record image
 * also uses for its header and trailer. In the other direction a record is written to a memory
 * stream and copied out as a byte vector, or its values are copied into maps.
 */
#pragma once

#include "presets/record/ZvGenericPreset.h"

#include <bit>
#include <cctype>
#include <cstdio>
#include <map>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace presettest
{
// A record of the product with one value and a fresh unique id.
inline ZvGenericPreset makeRecord(double value, uint32_t product = fourCC("GRLT"))
{
    // Two calls with equal arguments still give records with different ids. A test that needs
    // copies of one preset must reuse one record or its bytes.
    ZvGenericPreset r;
    r.setManufacturerCode(fourCC("ZVL "));
    r.setProductCode(product);
    r.setTypeCode(fourCC("****"));
    r.setValue(fourCC("gain"), value);
    r.assignNewUID();
    return r;
}

using Bytes = std::vector<uint8_t>;

// "70 62 76 7A ..." to bytes; spaces and line breaks are ignored.
inline Bytes fromHex(const std::string& hex)
{
    Bytes out;
    // Holds the high digit until its partner arrives. The empty mark is -1 because 0 is a valid
    // digit. For "7A", 7 is kept first, then 7 * 16 + 10 gives 122, which is 0x7A.
    int pending = -1;
    for (const char c : hex)
    {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw std::invalid_argument("bad hex fixture");
        const int nibble = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (pending < 0)
            pending = nibble;
        else
        {
            out.push_back(static_cast<uint8_t>(pending * 16 + nibble));
            pending = -1;
        }
    }
    // A digit without a partner means a mistyped fixture, so it throws instead of dropping half a
    // byte.
    if (pending >= 0)
        throw std::invalid_argument("odd hex fixture");
    return out;
}

// `a` is taken by value, so the caller's vector stays as it was.
inline Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives hex text for `fromHex`, lowest byte first: 258 becomes "02 01 00 00 ". The closing space
// lets more hex follow directly.
inline std::string le32(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X ", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    return text;
}

// A version 2 record with an empty name, no values and unique id 0 around the given payload bytes.
inline Bytes emptyRecordWithPayload(const Bytes& payload, const std::string& tagHex = "70 67 73 6D")
{
    // These 32 bytes put the payload at offset 32. The trailer after it is 16 bytes: tag, payload
    // size and id. A payload of one byte thus gives 49 bytes, with the size field at offset 37;
    // tests that patch bytes by offset depend on this layout.
    Bytes out = fromHex("70 62 76 7A  02 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
                        "00 00 00 00  00 00 00 00");
    out.insert(out.end(), payload.begin(), payload.end());
    const Bytes trailer = fromHex(tagHex + le32(static_cast<uint32_t>(payload.size())) + "00 00 00 00 00 00 00 00");
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

inline Bytes bytesOf(const MemoryStream& stream)
{
    return Bytes(stream.getBuffer(), stream.getBuffer() + stream.length());
}

inline Bytes bytesWritten(const ZvGenericPreset& preset)
{
    // A failed write is reported but does not stop the test; the bytes written up to then are
    // still returned.
    MemoryStream stream(128);
    EXPECT_TRUE(preset.writeToStream(stream));
    return bytesOf(stream);
}

inline std::map<uint32_t, double> valuesOf(const ZvGenericPreset& preset)
{
    return std::map<uint32_t, double>(preset.valuesBegin(), preset.valuesEnd());
}

// Comparing doubles would take 0.0 and -0.0 as equal and a NaN as different from itself. Comparing
// their bit patterns avoids both.
inline std::map<uint32_t, uint64_t> valueBitsOf(const ZvGenericPreset& preset)
{
    std::map<uint32_t, uint64_t> out;
    for (auto it = preset.valuesBegin(); it != preset.valuesEnd(); ++it)
        out[it->first] = std::bit_cast<uint64_t>(it->second);
    return out;
}

// Every field, compared exactly (values by their bits, payload by value).
inline void expectSameRecord(const ZvGenericPreset& expected, const ZvGenericPreset& actual)
{
    // These are expectations, not assertions, so one run reports each field that differs.
    EXPECT_EQ(expected.getTag(), actual.getTag());
    EXPECT_EQ(expected.getName(), actual.getName());
    EXPECT_EQ(expected.getHeaderWord0(), actual.getHeaderWord0());
    EXPECT_EQ(expected.getManufacturerCode(), actual.getManufacturerCode());
    EXPECT_EQ(expected.getProductCode(), actual.getProductCode());
    EXPECT_EQ(expected.getTypeCode(), actual.getTypeCode());
    EXPECT_EQ(expected.getValueCount(), actual.getValueCount());
    EXPECT_EQ(valueBitsOf(expected), valueBitsOf(actual));
    EXPECT_EQ(expected.getUID(), actual.getUID());
    EXPECT_EQ(expected.getPayload(), actual.getPayload());
}

// A record that already holds something, to show that a refused read leaves it alone.
inline ZvGenericPreset sentinelRecord()
{
    // The id is fixed, unlike in `makeRecord`, so a second call gives an equal record to compare
    // against after a refused read.
    ZvGenericPreset p;
    p.setName("Keep me");
    p.setHeaderWord0(9);
    p.setManufacturerCode(fourCC("Kmfr"));
    p.setProductCode(fourCC("Kprd"));
    p.setTypeCode(fourCC("Ktyp"));
    p.setValue(fourCC("gain"), 0.75);
    p.setUID(ZvGenericPreset::kUIDFlag | 42);
    p.setPayload(nlohmann::json { { "kept", true } });
    return p;
}
}
