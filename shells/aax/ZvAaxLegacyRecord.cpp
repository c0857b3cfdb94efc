/*
 * Turns a fixed-layout binary record into lists of parameter ids and values. The constructor
 * copies the bytes, and the small readers decode a field at a given offset whenever a list is
 * built. Both lists draw on the same offsets and constants but differ in sequence, and only
 * compareOrder includes "mbyp", so a changed offset or id has to be changed in both.
 */
#include "shells/aax/ZvAaxLegacyRecord.h"

#include "core/text/ZvTextUtilities.h"

#include <cmath>
#include <cstring>

namespace
{
// Band records are 116 bytes apart: record 0 starts at 116 and record 7 at 928, ending at 1044
// where "fade" begins. Inside a record the type is at 0, frequency at 4, gain at 12, bandwidth at
// 20 and enable at 44.
constexpr std::size_t bandBase(int k) { return 116 + 116 * std::size_t(k); }
constexpr char kDigits[] = "123456";

std::uint32_t bandId(const char (&stem)[4], int band)
{
    // Bands count from 0 but ids from 1, so "flt" with band 0 gives "flt1". The band must be 0 to
    // 5.
    const char text[5] = { stem[0], stem[1], stem[2], kDigits[band], 0 };
    return parameterIdFromName(text);
}
}

ZvAaxLegacyRecord::ZvAaxLegacyRecord(const std::uint8_t* data, std::int32_t version) : version(version)
{
    std::memcpy(bytes.data(), data, kSize);
}

std::uint32_t ZvAaxLegacyRecord::u32(std::size_t offset) const
{
    // Built byte by byte, so neither the machine's byte order nor alignment matters. The offset is
    // not checked and must be at most kSize - 4.
    return (std::uint32_t(bytes[offset]) << 24) | (std::uint32_t(bytes[offset + 1]) << 16) |
           (std::uint32_t(bytes[offset + 2]) << 8) | std::uint32_t(bytes[offset + 3]);
}

double ZvAaxLegacyRecord::f64(std::size_t offset) const
{
    // Replaces the stored bytes for this one field, which both lists report as "ngat".
    if (offset == 48 && version == 1)
        return -0.000001;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i)
        bits = (bits << 8) | bytes[offset + i];
    double value;
    // Copies the bit pattern rather than converting the number: bytes 3F F0 followed by six zeros
    // become 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double ZvAaxLegacyRecord::decibels(std::size_t offset) const
{
    // A stored 1.0 gives 0 dB and 0.5 about -6.02; 0 gives minus infinity and a negative value
    // NaN, both passed on as they are.
    return double(20.0f * std::log10(float(f64(offset))));
}

std::uint32_t ZvAaxLegacyRecord::bandType(int k) const
{
    // The word as the machine reads it, not byte-reversed.
    const std::size_t at = bandBase(k);
    const std::uint32_t word = std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) |
                               (std::uint32_t(bytes[at + 2]) << 16) | (std::uint32_t(bytes[at + 3]) << 24);
    // A first byte of 0 to 5 is the type, whatever follows it. Otherwise the last byte is taken if
    // it is below 6, so 07 00 00 02 gives 2; failing that the first byte is returned, so 09 00 00
    // 08 gives 9 and callers can see values above 5.
    const std::uint32_t low = word & 0xFF;
    if (low <= 5)
        return low;
    return word < 0x06000000u ? word >> 24 : low;
}

std::vector<ZvAaxLegacyRecord::Value> ZvAaxLegacyRecord::restoreOrder() const
{
    std::vector<Value> v;
    // The char[5] references accept only four-character literals, so an id of the wrong length
    // does not compile.
    const auto u = [&](const char (&id)[5], std::size_t at) { v.push_back({fourCC(id), double(u32(at))}); };
    const auto f = [&](const char (&id)[5], std::size_t at) { v.push_back({fourCC(id), f64(at)}); };
    const auto db = [&](const char (&id)[5], std::size_t at) { v.push_back({fourCC(id), decibels(at)}); };
    const auto c = [&](const char (&id)[5], double value) { v.push_back({fourCC(id), value}); };
    // Takes its ids in the order it reports them. The lambda of the same name in compareOrder
    // expects enable second, and as all the ids have one type, a call copied between the two would
    // compile and pair ids with the wrong fields.
    const auto section = [&](int k, const char (&type)[5], const char (&gain)[5], const char (&frequency)[5],
                             const char (&bandwidth)[5], const char (&enable)[5]) {
        v.push_back({fourCC(type), double(bandType(k))});
        db(gain, bandBase(k) + 12);
        f(frequency, bandBase(k) + 4);
        f(bandwidth, bandBase(k) + 20);
        u(enable, bandBase(k) + 44);
    };
    db("ingn", 4);
    u("dely", 12);
    u("char", 16);
    u("phas", 20);
    u("gsrt", 24);
    db("ngth", 32);
    f("ngrl", 40);
    f("ngat", 48);
    u("csrt", 56);
    u("cpre", 60);
    u("atom", 68);
    db("thrs", 72);
    f("attk", 80);
    f("rels", 88);
    f("rtio", 96);
    db("mkup", 104);
    for (int band = 0; band < 6; ++band)
    {
        v.push_back({bandId("flt", band), double(bandType(band))});
        v.push_back({bandId("egn", band), decibels(bandBase(band) + 12)});
        v.push_back({bandId("efr", band), f64(bandBase(band) + 4)});
        v.push_back({bandId("ebw", band), f64(bandBase(band) + 20)});
        v.push_back({bandId("eqe", band), double(u32(bandBase(band) + 44))});
    }
    // Records 6 and 7 follow the same layout as the six numbered bands but have ids of their own,
    // and 7 is reported before 6.
    section(7, "csft", "seqg", "seqf", "seqb", "csio");
    section(6, "gsft", "geqg", "geqf", "geqb", "gsio");
    db("fade", 1044);
    // The record has no field for these ids, so they get fixed values.
    for (const char* id : {"knee", "limt", "lisp"})
        v.push_back({parameterIdFromName(id), 0.0});
    for (const char* id : {"anap", "etfr", "gtfr", "ctfr"})
        v.push_back({parameterIdFromName(id), 3.0});
    c("ggrr", 0.0);
    c("cgrr", 0.0);
    for (const char* id : {"eana", "gana", "cana"})
        v.push_back({parameterIdFromName(id), 7.0});
    // These fields lie early in the record but are reported late; the sequence here is independent
    // of the offsets.
    u("eqme", 112);
    u("ngio", 28);
    u("cpio", 64);
    c("limE", 0.0);
    return v;
}

std::vector<ZvAaxLegacyRecord::Value> ZvAaxLegacyRecord::compareOrder() const
{
    std::vector<Value> v;
    const auto u = [&](const char (&id)[5], std::size_t at) { v.push_back({fourCC(id), double(u32(at))}); };
    const auto f = [&](const char (&id)[5], std::size_t at) { v.push_back({fourCC(id), f64(at)}); };
    const auto db = [&](const char (&id)[5], std::size_t at) { v.push_back({fourCC(id), decibels(at)}); };
    const auto section = [&](int k, const char (&type)[5], const char (&enable)[5], const char (&gain)[5],
                             const char (&frequency)[5], const char (&bandwidth)[5]) {
        v.push_back({fourCC(type), double(bandType(k))});
        u(enable, bandBase(k) + 44);
        db(gain, bandBase(k) + 12);
        f(frequency, bandBase(k) + 4);
        f(bandwidth, bandBase(k) + 20);
    };
    u("mbyp", 0);
    db("ingn", 4);
    u("dely", 12);
    u("char", 16);
    u("phas", 20);
    u("gsrt", 24);
    u("ngio", 28);
    db("ngth", 32);
    f("ngrl", 40);
    f("ngat", 48);
    u("csrt", 56);
    u("cpre", 60);
    u("cpio", 64);
    u("atom", 68);
    db("thrs", 72);
    f("attk", 80);
    f("rels", 88);
    f("rtio", 96);
    db("mkup", 104);
    // The same five fields as in restoreOrder, with enable moved up behind the type. For band 2
    // they are read at 348, 392, 360, 352 and 368.
    for (int band = 0; band < 6; ++band)
    {
        v.push_back({bandId("flt", band), double(bandType(band))});
        v.push_back({bandId("eqe", band), double(u32(bandBase(band) + 44))});
        v.push_back({bandId("egn", band), decibels(bandBase(band) + 12)});
        v.push_back({bandId("efr", band), f64(bandBase(band) + 4)});
        v.push_back({bandId("ebw", band), f64(bandBase(band) + 20)});
    }
    // The two further sections, each in type, enable, gain, frequency, bandwidth order.
    section(7, "csft", "csio", "seqg", "seqf", "seqb");
    section(6, "gsft", "gsio", "geqg", "geqf", "geqb");
    u("eqme", 112);
    // The last eight bytes of the record, 1044 to 1051.
    db("fade", 1044);
    // "limE" stands among these constants here, whereas restoreOrder reports it last.
    for (const char* id : {"knee", "limt", "limE", "lisp"})
        v.push_back({parameterIdFromName(id), 0.0});
    for (const char* id : {"anap", "etfr", "gtfr", "ctfr"})
        v.push_back({parameterIdFromName(id), 3.0});
    for (const char* id : {"ggrr", "cgrr"})
        v.push_back({parameterIdFromName(id), 0.0});
    for (const char* id : {"eana", "gana", "cana"})
        v.push_back({parameterIdFromName(id), 7.0});
    return v;
}
