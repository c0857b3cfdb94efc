/*
 * Clears and copies raw buffers within a given size, converts between four-character text and
 * 32-bit codes, and trims blanks. The functions keep no state and work independently of each
 * other.
 */
#include "core/text/ZvTextUtilities.h"

#include <cstring>

void clearMemory(void* buffer, std::size_t length)
{
    if (buffer != nullptr && length > 0)
        std::memset(buffer, 0, length);
}

char* copyCString(char* destination, const char* source, std::size_t size, int mode)
{
    if (destination == nullptr || size == 0)
        return destination;
    if (source == nullptr)
        source = "";

    switch (mode)
    {
        case 0:
        case 2:
        case 3:
        {
            // Like a bounded copy: zero-fill after a shorter source; always terminated.
            std::size_t i = 0;
            // The bound i + 1 < size keeps a byte free for the terminator: with size 4, "abcdef"
            // becomes "abc" and a zero.
            for (; i + 1 < size && source[i] != '\0'; ++i)
                destination[i] = source[i];
            for (; i < size; ++i)
                destination[i] = '\0';
            return destination;
        }
        case 1:
        {
            const std::size_t length = std::strlen(source);
            // With length 10 and size 4 the longer case starts at source + 7 and takes 4 bytes:
            // the last three characters and the terminator.
            if (length < size)
                std::memcpy(destination, source, length + 1);
            else
                std::memcpy(destination, source + (length - (size - 1)), size); // includes the terminator
            return destination;
        }
        default:
            return destination;
    }
}

char* fourCCToText(std::uint32_t code, char out[5])
{
    out[0] = char((code >> 24) & 0xff);
    out[1] = char((code >> 16) & 0xff);
    out[2] = char((code >> 8) & 0xff);
    out[3] = char(code & 0xff);
    out[4] = '\0';
    return out;
}

std::uint32_t parameterIdFromName(const char* text)
{
    if (text == nullptr)
        return 0;
    // Must come before the packing, which would turn this name into 'Mast'.
    if (std::strcmp(text, "MasterBypassID") == 0)
        return fourCC("mbyp");

    std::uint32_t code = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i)
    {
        // ended stops reads beyond the terminator, so "ab" gives 0x61620000. The unsigned cast
        // keeps characters above 0x7f from setting the higher bits.
        const std::uint8_t c = ended ? 0 : std::uint8_t(text[i]);
        if (c == 0)
            ended = true;
        code = (code << 8) | c;
    }
    return code;
}

std::string trimmedText(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}
