#pragma once

#include "presets/ZvGenericPresetManager.h"

#include <cstdint>
#include <vector>

// Accepts preset files whose record header names one of its makers, products and types (or any, per
// flag). Message thread.
class ZvGenericPresetFilter final : public ZvGenericPresetManager::Filter
{
public:
    ZvGenericPresetFilter(std::uint32_t manufacturer, std::uint32_t product, std::uint32_t type);

    void setAcceptAnyManufacturer(bool on) { anyManufacturer = on; }
    void setAcceptAnyProduct(bool on) { anyProduct = on; }
    void setAcceptAnyType(bool on) { anyType = on; }

    // Refuses files that cannot be opened or that hold no complete record.
    bool accept(const std::string& path) override;
    int acceptRecord(const ZvGenericPreset& record) override;

private:
    bool acceptCodes(std::uint32_t manufacturer, std::uint32_t product, std::uint32_t type) const;

    std::vector<std::uint32_t> manufacturers;
    bool anyManufacturer = false;
    std::vector<std::uint32_t> products;
    bool anyProduct = false;
    std::vector<std::uint32_t> types;
    bool anyType = false;
};
