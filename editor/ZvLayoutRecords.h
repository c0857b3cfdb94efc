#pragma once

// The rows of a table-built editor's static layout tables: control areas, widget descriptors and help texts,
// and the reference {first row, row count} through which an editor receives each table. Every table ends
// with one all-zero row that the count includes. Ids are four-character codes, first character in the most
// significant byte; '????' marks an empty slot of an id list.
//
// Threads: plain static data, read on the message thread.

#include <cstddef>
#include <cstdint>

constexpr std::uint32_t zvFourCC(const char (&code)[5])
{
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

constexpr std::uint32_t kZvEmptySlotId = 0x3F3F3F3Fu; // '????'

// Where one control sits, in design pixels of the unscaled editor.
struct TezControlAreaDescriptor
{
    std::uint32_t id;
    std::int32_t top;
    std::int32_t left;
    std::int32_t width;
    std::int32_t height;
};

// What one control is and which parameters and meters it shows.
struct ZvWidgetDescriptor
{
    std::uint32_t id;
    std::int32_t type;          // the widget factory's type code
    const char* label;          // the component name, or null
    const void* style;          // the type's style record, or null
    std::uint64_t parameterCount;
    const std::uint32_t* parameterIds;
    std::uint64_t meterCount;
    const std::uint32_t* meterIds;
    std::uint8_t refresh;       // not 0: refreshed at every meter tick even without a meter
    std::uint8_t zero[7];
};

// The tooltip of one control.
struct ZvControlHelpText
{
    std::uint32_t id;
    std::uint32_t zero;
    const char* text;
};

template <typename Row>
struct ZvTableRef
{
    const Row* rows = nullptr;
    std::uint64_t count = 0;
};

using ZvControlAreaTable = ZvTableRef<TezControlAreaDescriptor>;
using ZvWidgetDescriptorTable = ZvTableRef<ZvWidgetDescriptor>;
using ZvHelpTextTable = ZvTableRef<ZvControlHelpText>;
using ZvSpareTable = ZvTableRef<void>;

static_assert(sizeof(TezControlAreaDescriptor) == 20);
static_assert(sizeof(ZvWidgetDescriptor) == 64 && offsetof(ZvWidgetDescriptor, style) == 16 &&
              offsetof(ZvWidgetDescriptor, meterIds) == 48 && offsetof(ZvWidgetDescriptor, refresh) == 56);
static_assert(sizeof(ZvControlHelpText) == 16 && offsetof(ZvControlHelpText, text) == 8);
static_assert(sizeof(ZvTableRef<TezControlAreaDescriptor>) == 16);
