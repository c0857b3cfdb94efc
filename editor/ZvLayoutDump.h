#pragma once

// The text of a layout dump: the source form of a control-area table on standard output.
//
// Threads: message thread only.

#include <cstdint>

namespace ZvLayoutDump
{
void printHeader();
// One row: the four characters of `id` (most significant first), then top, left, width, height.
void printRow(std::uint32_t id, int top, int left, int width, int height);
void printFooter();
} // namespace ZvLayoutDump
