#pragma once

#include "platform/vst3/ZvVst3Sdk.h"

#include <string>
#include <string_view>

namespace Zv::Vst3
{
// UTF-8 to UTF-16 into a fixed buffer of `capacity` units (terminator included), cut at a whole code point.
// Invalid UTF-8 bytes become U+FFFD. Any thread; no allocation.
void utf8ToUtf16(std::string_view utf8, Steinberg::char16* out, int capacity) noexcept;

// UTF-16 (up to `maxUnits` units or the first 0) to UTF-8. Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const Steinberg::char16* text, int maxUnits);

// Bounded copy of a C string into a fixed char buffer, always terminated; null `text` gives "".
void copyAscii(const char* text, Steinberg::char8* out, int capacity) noexcept;
}
