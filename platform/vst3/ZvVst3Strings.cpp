/*
 * Converts between UTF-8 and UTF-16 one code point at a time and copies plain C strings into fixed
 * buffers. decodeUtf8 feeds utf8ToUtf16, and appendUtf8 builds the result of utf16ToUtf8.
 * Malformed input becomes a replacement character, so conversion carries on after it.
 */
#include "platform/vst3/ZvVst3Strings.h"

#include <cstring>

namespace Zv::Vst3
{
namespace
{
// Decodes one code point at `i`; advances `i`. Returns U+FFFD for a malformed sequence.
char32_t decodeUtf8(std::string_view s, size_t& i)
{
    // Needs i < s.size(). Advancing before the checks guarantees that the caller's loop moves on
    // even after a bad byte.
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80)
        return b0;
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0)
    {
        extra = 1;
        cp = b0 & 0x1F;
        // Smallest value that needs this length. It rejects overlong forms: C0 80 decodes to 0,
        // which is below 0x80.
        minimum = 0x80;
    }
    else if ((b0 & 0xF0) == 0xE0)
    {
        extra = 2;
        cp = b0 & 0x0F;
        minimum = 0x800;
    }
    else if ((b0 & 0xF8) == 0xF0)
    {
        extra = 3;
        cp = b0 & 0x07;
        minimum = 0x10000;
    }
    else
        return 0xFFFD;
    for (int k = 0; k < extra; ++k)
    {
        // The offending byte is not consumed, so it is decoded afresh: C3 41 gives U+FFFD and then
        // "A".
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80)
        out += char(cp);
    else if (cp < 0x800)
    {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        // U+20AC becomes E2 82 AC.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    else
    {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}
}

void utf8ToUtf16(std::string_view utf8, Steinberg::char16* out, int capacity) noexcept
{
    if (out == nullptr || capacity <= 0)
        return;
    int n = 0;
    size_t i = 0;
    while (i < utf8.size() && utf8[i] != 0)
    {
        const char32_t cp = decodeUtf8(utf8, i);
        const int units = cp >= 0x10000 ? 2 : 1;
        // One unit stays reserved for the terminator. With capacity 3 and one unit written, a
        // surrogate pair no longer fits and is dropped whole.
        if (n + units > capacity - 1)
            break;
        if (units == 2)
        {
            const char32_t v = cp - 0x10000;
            // U+1F600 leaves v = 0xF600, giving D83D and DE00.
            out[n++] = Steinberg::char16(0xD800 + (v >> 10));
            out[n++] = Steinberg::char16(0xDC00 + (v & 0x3FF));
        }
        else
            out[n++] = Steinberg::char16(cp);
    }
    out[n] = 0;
}

std::string utf16ToUtf8(const Steinberg::char16* text, int maxUnits)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (int i = 0; i < maxUnits && text[i] != 0; ++i)
    {
        char32_t cp = char16_t(text[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF)
        {
            // The bound is tested first, so a high surrogate in the last permitted unit never
            // causes a read past maxUnits.
            if (i + 1 < maxUnits && char16_t(text[i + 1]) >= 0xDC00 && char16_t(text[i + 1]) <= 0xDFFF)
            {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (char16_t(text[i + 1]) - 0xDC00);
                ++i;
            }
            else
                cp = 0xFFFD;
        }
        else if (cp >= 0xDC00 && cp <= 0xDFFF)
            cp = 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}

void copyAscii(const char* text, Steinberg::char8* out, int capacity) noexcept
{
    if (out == nullptr || capacity <= 0)
        return;
    // At most capacity - 1 bytes are examined, so longer text is cut and need not be terminated
    // within that range.
    const size_t n = text == nullptr ? 0 : strnlen(text, size_t(capacity - 1));
    if (n > 0)
        std::memcpy(out, text, n);
    out[n] = 0;
}
}
