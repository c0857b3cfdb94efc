/*
 * Prints a control-area table as text: printHeader first, then printRow for each control, then
 * printFooter, which also flushes the output.
 */
#include "editor/ZvLayoutDump.h"

#include <cstdio>

namespace ZvLayoutDump
{
void printHeader()
{
    std::printf("static const\n");
    std::printf("TezControlAreaDescriptor = control_areas[] = {\n");
}

void printRow(std::uint32_t id, int top, int left, int width, int height)
{
    // The id 0x6D627970 prints as 'mbyp'.
    std::printf("\t{'%c%c%c%c', {%4d, %4d, %4d, %4d}},\n", static_cast<char>(id >> 24), static_cast<char>(id >> 16),
                static_cast<char>(id >> 8), static_cast<char>(id), top, left, width, height);
}

void printFooter()
{
    std::printf("};\n");
    std::fflush(stdout);
}
} // namespace ZvLayoutDump
