/*
 * Checks text by decoding it one sequence at a time, stopping at the first that breaks a rule;
 * empty text is valid.
 */
#include "presets/ZvUtf8.h"

#include <cstdint>

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n)
    {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        int length = 0;
        std::uint32_t code = 0;
        std::uint32_t lowest = 0;
        if ((lead & 0xE0) == 0xC0)
            length = 2, code = lead & 0x1Fu, lowest = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, code = lead & 0x0Fu, lowest = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, code = lead & 0x07u, lowest = 0x10000;
        else
            return false;
        // Comes before the loop so that reading the continuation bytes stays inside the text.
        if (n - i < static_cast<std::size_t>(length))
            return false;
        for (int k = 1; k < length; ++k)
        {
            const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // The bit patterns alone do not catch overlong forms: C1 81 decodes to 0x41, below the
        // 0x80 a two-byte sequence must reach, and is refused.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}
