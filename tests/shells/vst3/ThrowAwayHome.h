#pragma once

// A throw-away home for a host process: HOME and the XDG folders in a new folder made from `pattern` (mkdtemp's
// "XXXXXX" at its end), set in the environment; the plug-ins write their log and settings there. Returns the
// folder (empty when it cannot be made); remove it when done.

#include "tests/support/OwnFactoryFolders.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace vst3host
{
inline std::filesystem::path makeThrowAwayHome(const char* pattern)
{
    std::string name = pattern;
    const char* root = mkdtemp(name.data());
    if (root == nullptr)
        return {};
    for (const auto& [variable, sub] : {std::pair{"HOME", "home"}, std::pair{"XDG_STATE_HOME", "home/.local/state"},
                                        std::pair{"XDG_CONFIG_HOME", "home/.config"},
                                        std::pair{"XDG_DATA_HOME", "home/.local/share"},
                                        std::pair{"XDG_CACHE_HOME", "home/.cache"},
                                        std::pair{"XDG_DATA_DIRS", "data-dirs"},
                                        std::pair{"XDG_CONFIG_DIRS", "config-dirs"}})
    {
        const auto path = std::filesystem::path(root) / sub;
        std::filesystem::create_directories(path);
        setenv(variable, path.c_str(), 1);
    }
    zvtest::makeOwnFactoryFolders(std::filesystem::path(root) / "data-dirs");
    return root;
}
}
