#pragma once

// Bounded text copies and four-character code helpers used by the core and the shells.
// All of them are plain functions: any thread, no allocation.

#include <cstddef>
#include <cstdint>
#include <string>

// Sets length bytes of buffer to 0.
void clearMemory(void* buffer, std::size_t length);

// Copies source into destination, whose capacity is size bytes (size >= 1).
// Modes 0, 2 and 3 keep the start: at most size - 1 characters, the rest of destination zero-filled.
// Mode 1 keeps the end: the last size - 1 characters and the terminator.
// Any other mode leaves destination untouched. Returns destination.
char* copyCString(char* destination, const char* source, std::size_t size, int mode);

// The four bytes of code, most significant first, and a terminator. Returns out.
char* fourCCToText(std::uint32_t code, char out[5]);

// The first four characters packed most significant first; "MasterBypassID" gives 'mbyp'.
// Text shorter than four characters packs what is there (missing bytes are 0).
std::uint32_t parameterIdFromName(const char* text);

// The text without leading and trailing blanks (space, tab, CR, LF). Allocates.
std::string trimmedText(const std::string& text);

// A four-character code from a literal: fourCC("mbyp").
constexpr std::uint32_t fourCC(const char (&text)[5])
{
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16)
         | (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}
