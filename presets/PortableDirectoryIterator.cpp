/*
 * Walks one folder with std::filesystem; next copies each entry's name and kind for getCurrent,
 * and a failed step ends the listing.
 */
#include "presets/ZvDirectoryIterator.h"

void PortableDirectoryIterator::open(const std::string& path)
{
    std::error_code ec;
    iterator = std::filesystem::directory_iterator(path, ec);
    if (ec)
        iterator = {};
    started = false;
}

bool PortableDirectoryIterator::next()
{
    std::error_code ec;
    // open already stands on the first entry, so the first call must not advance or that entry
    // would be lost.
    if (started && iterator != end)
        iterator.increment(ec);
    started = true;
    if (ec || iterator == end)
    {
        iterator = {};
        return false;
    }
    currentName = iterator->path().filename().string();
    currentIsDirectory = iterator->is_directory(ec) && !ec;
    return true;
}

void PortableDirectoryIterator::getCurrent(std::string& name, bool& isDirectory)
{
    name = currentName;
    isDirectory = currentIsDirectory;
}
