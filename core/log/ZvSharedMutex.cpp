/*
 * Remembers, for each thread, which reader slot it owns in each mutex, keyed by the mutex's
 * address. A reader looks its slot up first and, having none, claims one and adds it here. Removal
 * or the thread's end destroys the registration, which gives the slot back.
 */
#include "core/log/ZvSharedMutex.h"

#include <unordered_map>
#include <stdexcept>
#include <utility>

namespace sf::detail
{
namespace
{
struct Registration
{
    int index = -1;
    const void* slots = nullptr;
    std::shared_ptr<cont_free_flag_t> slot;

    Registration(int i, const void* s, std::shared_ptr<cont_free_flag_t> p) : index(i), slots(s), slot(std::move(p)) {}
    // Moving empties the source's slot pointer, so the count is lowered once, by the final holder.
    Registration(Registration&&) noexcept = default;
    Registration& operator=(Registration&&) = delete;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    // Gives the slot back: an idle slot (1) becomes free (0); a gone mutex's slot stays negative.
    ~Registration()
    {
        if (slot)
            slot->value.fetch_sub(1);
    }
};

// Trivially destructible, so it stays readable after the map below has been destroyed.
thread_local constinit bool mapDestroyed = false;

struct ThreadSlotMap
{
    std::unordered_map<const void*, Registration> byMutex;
    ~ThreadSlotMap()
    {
        byMutex.clear();
        mapDestroyed = true;
    }
};

ThreadSlotMap* threadSlotMap()
{
    // Must precede any use of the map, whose lifetime may already be over during thread exit.
    if (mapDestroyed)
        return nullptr;
    thread_local ThreadSlotMap map;
    return &map;
}
}

bool threadSlotsUsable()
{
    return !mapDestroyed;
}

int lookUpThreadSlot(const void* mutex, const void* slots)
{
    ThreadSlotMap* map = threadSlotMap();
    if (map == nullptr)
        return -1;
    const auto found = map->byMutex.find(mutex);
    if (found == map->byMutex.end())
        return -1;
    // Another mutex now lives at the address of one that is gone.
    if (found->second.slots != slots)
    {
        map->byMutex.erase(found);
        return -1;
    }
    return found->second.index;
}

void addThreadSlot(const void* mutex, const void* slots, int index, std::shared_ptr<cont_free_flag_t> slot)
{
    ThreadSlotMap* map = threadSlotMap();
    if (map == nullptr)
        throw std::logic_error("thread slot registration after thread exit");
    // emplace would keep an existing entry, so the old one goes first.
    map->byMutex.erase(mutex);
    map->byMutex.emplace(mutex, Registration(index, slots, std::move(slot)));
    // Lets go of arrays whose mutexes are gone.
    std::erase_if(map->byMutex, [](const auto& entry) { return entry.second.slot->value.load() < 0; });
}

int removeThreadSlot(const void* mutex, const void* slots)
{
    ThreadSlotMap* map = threadSlotMap();
    if (map == nullptr)
        return -1;
    const auto found = map->byMutex.find(mutex);
    if (found == map->byMutex.end() || found->second.slots != slots || found->second.slot->value.load() != 1)
        return -1;
    // Read before the erase destroys the entry and takes the counter from 1 to 0.
    const int index = found->second.index;
    map->byMutex.erase(found);
    return index;
}
}
