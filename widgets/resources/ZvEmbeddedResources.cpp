/*
 * Finds compiled-in byte blocks by name in one shared, replaceable table, walking the entries in
 * order and handing out the first match's own pointer, so nothing is copied.
 */
#include "widgets/resources/ZvEmbeddedResources.h"

#include "widgets/resources/ZvResources.h"

#include <cstring>

namespace
{
struct Table
{
    const ZvEmbeddedResource* entries = nullptr;
    std::size_t count = 0;
};

Table& table()
{
    static Table t = [] {
        Table compiledIn;
        compiledIn.entries = compiledInResources(compiledIn.count);
        return compiledIn;
    }();
    return t;
}
} // namespace

std::uint32_t embeddedResourceHash(const char* name)
{
    std::uint32_t h = 0;
    // The name "ab" gives 31 * 97 + 98 = 3105; a byte 0xE9 adds -23 modulo 2^32, even where plain
    // char is unsigned.
    for (const char* p = name; *p != 0; ++p)
        h = 31u * h + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
    return h;
}

void setEmbeddedResourceTable(const ZvEmbeddedResource* entries, std::size_t count)
{
    // The caller's count is not used with null: it is passed by reference to be filled in.
    if (entries == nullptr)
        entries = compiledInResources(count);
    table() = Table{entries, count};
}

const void* getEmbeddedResource(const char* name, std::size_t& size)
{
    size = 0;
    if (name == nullptr || *name == 0)
        return nullptr;
    const auto hash = embeddedResourceHash(name);
    for (std::size_t i = 0; i < table().count; ++i)
    {
        const auto& e = table().entries[i];
        if (embeddedResourceHash(e.name) == hash && std::strcmp(e.name, name) == 0)
        {
            size = e.size;
            return e.data;
        }
    }
    return nullptr;
}
