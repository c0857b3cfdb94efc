#pragma once

#include <filesystem>

namespace zvtest
{
// Empty Factory libraries of the product folders the tests use ("Grolt", and "Zv Smudgel" of a manager with no
// product name) in a data folder of the test's own: listed in XDG_DATA_DIRS, it is the first entry holding the
// library, so the machine's installed one (the fallback under /usr/share) is never read.
inline void makeOwnFactoryFolders(const std::filesystem::path& dataFolder)
{
    for (const char* product : {"Grolt", "Zv Smudgel"})
        std::filesystem::create_directories(dataFolder / "Corvane/ZvPresets" / product);
}
}
