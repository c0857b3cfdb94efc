// Member definitions of the interface headers' FUID and the reference-count helper they declare.
#include "platform/vst3/ZvVst3Sdk.h"

#include <atomic>
#include <cstdio>
#include <random>

namespace Steinberg
{
namespace FUnknownPrivate
{
// fetch_add returns the value before the addition, so amount is added again to give the new count.
// A count of 1 with amount -1 returns 0, from which a caller can tell that the last reference
// went. The value is updated in place, atomically.
int32 PLUGIN_API atomicAdd(int32& value, int32 amount)
{
    return std::atomic_ref<int32>(value).fetch_add(amount, std::memory_order_acq_rel) + amount;
}
}

namespace
{
// TUID elements may be signed. Without the cast, a byte of 0xF0 would widen to 0xFFFFFFF0 and
// overwrite the higher bytes when wordFrom combines them.
uint8 byteAt(const TUID data, int index) { return static_cast<uint8>(data[index]); }

// The byte layout follows INLINE_UID of the interface headers, so that an FUID made from four words equals
// the TUID that INLINE_UID makes from the same words on this platform.
uint32 wordFrom(const TUID data, int a, int b, int c, int d)
{
    // Indices run from the most significant byte to the least: bytes 78 56 34 12 read with 3, 2,
    // 1, 0 give 0x12345678.
    return (uint32(byteAt(data, a)) << 24) | (uint32(byteAt(data, b)) << 16) | (uint32(byteAt(data, c)) << 8)
         | uint32(byteAt(data, d));
}

// Inverse of wordFrom when given the same four indices in the same order.
void wordTo(TUID data, uint32 word, int a, int b, int c, int d)
{
    data[a] = static_cast<int8>((word >> 24) & 0xFF);
    data[b] = static_cast<int8>((word >> 16) & 0xFF);
    data[c] = static_cast<int8>((word >> 8) & 0xFF);
    data[d] = static_cast<int8>(word & 0xFF);
}

int hexValue(char8 c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Also the result for a terminating zero, so readHex stops at the end of a short string.
    return -1;
}

// Reads exactly `digits` hexadecimal digits; false on any other character.
bool readHex(const char8* text, int digits, uint32& out)
{
    out = 0;
    for (int i = 0; i < digits; ++i)
    {
        const int v = hexValue(text[i]);
        if (v < 0)
            return false;
        // Each digit shifts in four bits, so "1A" goes from 1 to 0x1A. Eight digits fill the word
        // exactly; more would push out the first ones.
        out = (out << 4) | uint32(v);
    }
    return true;
}
}

// The all-zero value is the one isValid reports as not set.
FUID::FUID() { memset(data, 0, sizeof(TUID)); }

FUID::FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) { from4Int(l1, l2, l3, l4); }

FUID::FUID(const FUID& f) { memcpy(data, f.data, sizeof(TUID)); }

// The header declares the move operations only with this setting.
#if SMTG_CPP11_STDLIBSUPPORT
FUID::FUID(FUID&& other) { memcpy(data, other.data, sizeof(TUID)); }

FUID& FUID::operator=(FUID&& other)
{
    memcpy(data, other.data, sizeof(TUID));
    return *this;
}
#endif

FUID& FUID::operator=(const FUID& f)
{
    memcpy(data, f.data, sizeof(TUID));
    return *this;
}

// Fills the id with random words and then marks it as version 4. A random_device that cannot
// deliver throws, which is turned into false; data may then already hold some new words.
bool FUID::generate()
{
    try
    {
        std::random_device device;
        for (int i = 0; i < 16; i += 4)
        {
            const uint32 r = device();
            memcpy(data + i, &r, 4);
        }
        // RFC 4122 version 4 and variant bits, placed where the text form puts them.
        uint32 l2 = getLong2();
        uint32 l3 = getLong3();
        // The version digit is the top digit of the low half: 0x1234ABCD becomes 0x12344BCD. The
        // variant takes the top two bits of the third word, so 0xFFFFFFFF becomes 0xBFFFFFFF.
        // Working on words instead of bytes keeps this right in both layouts.
        l2 = (l2 & 0xFFFF0FFFu) | 0x00004000u;
        l3 = (l3 & 0x3FFFFFFFu) | 0x80000000u;
        from4Int(getLong1(), l2, l3, getLong4());
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool FUID::isValid() const
{
    TUID zero = {};
    return memcmp(data, zero, sizeof(TUID)) != 0;
}

#if COM_COMPATIBLE
// In the COM layout the first word is stored little-endian, as a GUID stores its first field.
uint32 FUID::getLong1() const { return wordFrom(data, 3, 2, 1, 0); }
// Two separate 16-bit fields, each little-endian: bytes 5 and 4 form the high half, 7 and 6 the
// low half.
uint32 FUID::getLong2() const { return wordFrom(data, 5, 4, 7, 6); }
#else
uint32 FUID::getLong1() const { return wordFrom(data, 0, 1, 2, 3); }
uint32 FUID::getLong2() const { return wordFrom(data, 4, 5, 6, 7); }
#endif
// The last eight bytes have the same order in both layouts, so these two getters need no variant.
uint32 FUID::getLong3() const { return wordFrom(data, 8, 9, 10, 11); }
uint32 FUID::getLong4() const { return wordFrom(data, 12, 13, 14, 15); }

void FUID::from4Int(uint32 d1, uint32 d2, uint32 d3, uint32 d4)
{
#if COM_COMPATIBLE
    // The indices must match those in getLong1 and getLong2, or an id would not survive a round
    // trip through from4Int and to4Int.
    wordTo(data, d1, 3, 2, 1, 0);
    wordTo(data, d2, 5, 4, 7, 6);
#else
    wordTo(data, d1, 0, 1, 2, 3);
    wordTo(data, d2, 4, 5, 6, 7);
#endif
    wordTo(data, d3, 8, 9, 10, 11);
    wordTo(data, d4, 12, 13, 14, 15);
}

void FUID::to4Int(uint32& d1, uint32& d2, uint32& d3, uint32& d4) const
{
    d1 = getLong1();
    d2 = getLong2();
    d3 = getLong3();
    d4 = getLong4();
}

void FUID::toString(char8* string) const
{
    if (string == nullptr)
        return;
    // The caller's buffer must hold 33 characters: 32 digits and the terminator.
    std::snprintf(string, 33, "%08X%08X%08X%08X", unsigned(getLong1()), unsigned(getLong2()), unsigned(getLong3()),
                  unsigned(getLong4()));
}

bool FUID::fromString(const char8* string)
{
    if (string == nullptr)
        return false;
    // Makes sure 32 characters exist before they are parsed at fixed offsets. Text after the 32nd
    // is ignored.
    for (int i = 0; i < 32; ++i)
        if (string[i] == 0)
            return false;
    // Parsing goes into temporaries, so a bad digit leaves the current id unchanged.
    uint32 w[4];
    for (int i = 0; i < 4; ++i)
        if (!readHex(string + 8 * i, 8, w[i]))
            return false;
    from4Int(w[0], w[1], w[2], w[3]);
    return true;
}

void FUID::toRegistryString(char8* string) const
{
    if (string == nullptr)
        return;
    const uint32 l2 = getLong2();
    const uint32 l3 = getLong3();
    // 39 is 38 visible characters plus the terminator. The middle words are split at 16 bits, so a
    // second word of 0x12345678 prints as 1234-5678.
    std::snprintf(string, 39, "{%08X-%04X-%04X-%04X-%04X%08X}", unsigned(getLong1()), unsigned(l2 >> 16),
                  unsigned(l2 & 0xFFFF), unsigned(l3 >> 16), unsigned(l3 & 0xFFFF), unsigned(getLong4()));
}

bool FUID::fromRegistryString(const char8* string)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (string == nullptr)
        return false;
    // Rules out a short string before the punctuation is checked by position.
    for (int i = 0; i < 38; ++i)
        if (string[i] == 0)
            return false;
    if (string[0] != '{' || string[9] != '-' || string[14] != '-' || string[19] != '-' || string[24] != '-'
        || string[37] != '}')
        return false;
    uint32 l1, a, b, c, d, l4;
    // The offsets step over the brace and hyphens; the last group of twelve digits is read as four
    // and then eight.
    if (!readHex(string + 1, 8, l1) || !readHex(string + 10, 4, a) || !readHex(string + 15, 4, b)
        || !readHex(string + 20, 4, c) || !readHex(string + 25, 4, d) || !readHex(string + 29, 8, l4))
        return false;
    // Rejoins the halves that toRegistryString splits: 1234 and 5678 become 0x12345678.
    from4Int(l1, (a << 16) | b, (c << 16) | d, l4);
    return true;
}

void FUID::print(char8* string, int32 style) const
{
    char8 text[128];
    const unsigned l1 = getLong1(), l2 = getLong2(), l3 = getLong3(), l4 = getLong4();
    switch (style)
    {
    case kDECLARE_UID:
        std::snprintf(text, sizeof text, "DECLARE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)", l1, l2, l3, l4);
        break;
    case kFUID:
        std::snprintf(text, sizeof text, "FUID (0x%08X, 0x%08X, 0x%08X, 0x%08X)", l1, l2, l3, l4);
        break;
    case kCLASS_UID:
        std::snprintf(text, sizeof text, "DECLARE_CLASS_IID (Interface, 0x%08X, 0x%08X, 0x%08X, 0x%08X)", l1, l2,
                      l3, l4);
        break;
    // INLINE_UID form, also used for a style value not listed above.
    default:
        std::snprintf(text, sizeof text, "INLINE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)", l1, l2, l3, l4);
        break;
    }
    // No size is passed, so the caller must provide enough room: the longest form, kCLASS_UID,
    // takes 78 characters with its terminator. A null string sends the text to stderr instead.
    if (string != nullptr)
        memcpy(string, text, strlen(text) + 1);
    else
        std::fprintf(stderr, "%s\n", text);
}
}
