#pragma once

// The plug-in types one module offers, and the module's identity toward hosts (manufacturer code, vendor
// name, logo images). Every shell creates the product's group first, with its environment; the group owns
// the types it makes and deletes them with itself. All operations run on the message thread (the thread
// that owns the shell; the VST3 factory's thread for its identity read); none on the audio thread.

#include <cstdint>
#include <string>
#include <vector>

class IVekPlugInType;

class IVekPlugInTypeGroup
{
public:
    // Message thread: deletes the types the group made.
    virtual ~IVekPlugInTypeGroup() = default;

    // Message thread: number of types offered (0 in the base).
    virtual int getNumTypes() const = 0;
    // Message thread: the type code of type `index`; 0 for an index without a type.
    virtual std::uint32_t getTypeCode(int index) const = 0;
    // Message thread: the index of the type with `typeCode`; -1 when no type has it.
    virtual int findType(std::uint32_t typeCode) const = 0;
    // Message thread: the type of `index`, made on first request and kept (owned by the group);
    // nullptr for an index without a type.
    virtual IVekPlugInType* getType(int index) = 0;
    // Message thread: the manufacturer's four-character code ('????' in the base).
    virtual std::uint32_t getManufacturerCode() const = 0;
    // Message thread: the vendor name.
    virtual std::string getVendorName() const = 0;
    // Message thread: a copy of the names of the maker's logo images.
    virtual std::vector<std::string> getLogoNames() const = 0;
};
