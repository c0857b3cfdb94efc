/*
 * Decides from the three codes in a preset's header whether it belongs in the list; accept reads
 * them from a file, acceptRecord takes them from a record in memory, and both end in acceptCodes.
 */
#include "presets/ZvGenericPresetFilter.h"

#include "presets/record/ZvGenericPreset.h"

#include <algorithm>

ZvGenericPresetFilter::ZvGenericPresetFilter(std::uint32_t manufacturer, std::uint32_t product, std::uint32_t type)
    : manufacturers{ manufacturer }, products{ product }, types{ type }
{
}

bool ZvGenericPresetFilter::accept(const std::string& path)
{
    FILE* file = ZvGenericPreset::openRegularFile(path);
    if (file == nullptr)
        return false;
    StdFileStream stream(file);
    ZvGenericPreset header;
    if (!header.readHeaderFromStream(stream))
        return false;
    return acceptCodes(header.getManufacturerCode(), header.getProductCode(), header.getTypeCode());
}

int ZvGenericPresetFilter::acceptRecord(const ZvGenericPreset& record)
{
    return acceptCodes(record.getManufacturerCode(), record.getProductCode(), record.getTypeCode()) ? 1 : 0;
}

// The three tests are joined by and. With anyProduct on, the product list is not consulted, but
// maker and type must still match; an empty list without its flag would accept nothing.
bool ZvGenericPresetFilter::acceptCodes(std::uint32_t manufacturer, std::uint32_t product, std::uint32_t type) const
{
    const auto in = [](const std::vector<std::uint32_t>& list, std::uint32_t code) {
        return std::find(list.begin(), list.end(), code) != list.end();
    };
    return (anyManufacturer || in(manufacturers, manufacturer)) && (anyProduct || in(products, product))
        && (anyType || in(types, type));
}
