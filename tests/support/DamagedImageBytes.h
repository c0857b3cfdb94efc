#pragma once

// Image bytes that are not what the plug-in ships: a valid one-pixel GIF, and the same GIF with an LZW code
// size the format does not allow (the toolkit's GIF decoder indexes past its 4096-entry table for 13 to 20).
// Header only.

#include <vector>

namespace zvtest
{
inline const std::vector<unsigned char> kOnePixelGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                                                        0, 0, 0, 0xff, 0xff, 0xff, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0,
                                                        0, 2, 2, 0x44, 0x01, 0, 0x3b};

inline std::vector<unsigned char> gifWithCodeSize(unsigned char codeSize)
{
    // The image descriptor ends at byte 29; then the code size and one block of 40 bytes of data.
    std::vector<unsigned char> out(kOnePixelGif.begin(), kOnePixelGif.begin() + 29);
    out.push_back(codeSize);
    out.push_back(40);
    for (int i = 0; i < 40; ++i)
        out.push_back(static_cast<unsigned char>(0x5a + i * 7));
    out.insert(out.end(), {0, 0x3b});
    return out;
}
}
