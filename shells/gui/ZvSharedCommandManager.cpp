/*
 * Creates the manager on demand and registers its deletion with it, so a manager made again after
 * a release would register its own deletion too.
 */
#include "shells/gui/ZvSharedCommandManager.h"

#include "core/framework/ZvModuleConstants.h"

#include <memory>

namespace
{
std::unique_ptr<juce::ApplicationCommandManager>& sharedManager()
{
    static std::unique_ptr<juce::ApplicationCommandManager> manager;
    return manager;
}
}

juce::ApplicationCommandManager& getSharedCommandManager()
{
    auto& manager = sharedManager();
    if (manager == nullptr)
    {
        manager = std::make_unique<juce::ApplicationCommandManager>();
        registerModuleRelease([] { sharedManager().reset(); });
    }
    return *manager;
}
