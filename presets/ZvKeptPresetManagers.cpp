/*
 * Keeps one preset manager per product folder and pair of root folders in a map on the heap. get
 * makes the map and the wanted manager on demand and hands out shared ownership; release takes the
 * map away, ends the scans and deletes it. A later get starts over with a new map and registers
 * release again.
 */
#include "presets/ZvKeptPresetManagers.h"

#include "core/framework/ZvModuleConstants.h"
#include "core/text/ZvTextUtilities.h"
#include "presets/ZvGenericPresetFilter.h"

#include <atomic>
#include <map>
#include <tuple>

namespace
{
using Key = std::tuple<std::string, std::string, std::string>;

// Made on first use and deleted only by release(): no static destructor joins a scan at process exit.
std::atomic<std::map<Key, std::shared_ptr<ZvGenericPresetManager>>*> kept{ nullptr };
}

namespace ZvKeptPresetManagers
{
std::shared_ptr<ZvGenericPresetManager> get(const std::string& productFolderName, std::uint32_t manufacturer,
                                            std::uint32_t type)
{
    // manufacturer and type count only when the manager is first made; a later call with the same
    // key returns the kept one, whatever it passes.
    auto* managers = kept.load(std::memory_order_acquire);
    if (managers == nullptr)
    {
        managers = new std::map<Key, std::shared_ptr<ZvGenericPresetManager>>;
        kept.store(managers, std::memory_order_release);
        registerModuleRelease(&release);
    }
    const Key key{ productFolderName, ZvGenericPresetManager::getFactoryPresetFolder(productFolderName).string(),
                   ZvGenericPresetManager::getUserPresetFolder(productFolderName).string() };
    // A new key gets a null pointer here, filled just below.
    auto& manager = (*managers)[key];
    if (manager == nullptr)
    {
        manager = std::make_shared<ZvGenericPresetManager>();
        manager->setPresetFolderName(productFolderName);
        auto filter = std::make_unique<ZvGenericPresetFilter>(manufacturer, type, fourCC("****"));
        filter->setAcceptAnyManufacturer(true);
        filter->setAcceptAnyProduct(true);
        filter->setAcceptAnyType(true);
        manager->setOwnedFilter(std::move(filter));
    }
    return manager;
}

void release()
{
    // Taken out first, so a second call finds null and returns.
    auto* managers = kept.exchange(nullptr, std::memory_order_acq_rel);
    if (managers == nullptr)
        return;
    // Stopped explicitly, because a manager still held elsewhere outlives the map.
    for (auto& [key, manager] : *managers)
        manager->stopScan();
    delete managers;
}
}
