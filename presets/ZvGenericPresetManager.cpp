/*
 * Answers preset queries from one Library, which adopt replaces whole and clear replaces with an
 * empty one that keeps the index. Category numbers and unique ids both pass through findItem, on
 * which the name, id and record queries build. Item and folder pointers therefore last only until
 * the library is replaced. The root folders are the fixed paths when these are set, otherwise they
 * are derived from environment variables.
 */
#include "presets/ZvGenericPresetManager.h"

#include "presets/ZvPresetFileOperations.h"
#include "presets/library/ZvBackgroundScan.h"

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;

namespace
{
const char* const kPresetsSubPath = "Corvane/ZvPresets";

// An empty name appended to a path would leave the shared parent folder as the product's root, so
// a default name stands in.
std::string folderNameOrDefault(const std::string& name)
{
    return name.empty() ? std::string("Zv Smudgel") : name;
}

// Unset, empty and relative values all give an empty path, which getUserPresetFolder takes as not
// set: "data" is ignored, "/data" is used.
fs::path absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? fs::path(value) : fs::path();
}
}

ZvGenericPresetManager::ZvGenericPresetManager(IteratorFactory factory, Filter* presetFilter)
    : iteratorFactory(std::move(factory)), filter(presetFilter), library(std::make_unique<Library>())
{
    // An empty function selects the default, so both calls leave something callable in place from
    // the start.
    setRecordWriter(nullptr);
    setRevealer(nullptr);
}

ZvGenericPresetManager::~ZvGenericPresetManager()
{
    // Members are destroyed after this body, so the scan has to end before the filter and the
    // library go away.
    stopScan();
}

// The caller keeps ownership of this filter. The scan stops first because the previous filter may
// be deleted on the next line.
void ZvGenericPresetManager::setFilter(Filter* newFilter)
{
    stopScan();
    ownedFilter.reset();
    filter = newFilter;
}

void ZvGenericPresetManager::setOwnedFilter(std::unique_ptr<Filter> owned)
{
    stopScan();
    ownedFilter = std::move(owned);
    // filter is the pointer in use, whoever owns it; ownedFilter only keeps the object alive. An
    // empty argument leaves no filter.
    filter = ownedFilter.get();
}

// Only stores the paths; the current library stays as it is. An empty path sends that root back to
// the environment lookup.
void ZvGenericPresetManager::setRootPaths(const fs::path& factory, const fs::path& user)
{
    fixedFactoryRoot = factory;
    fixedUserRoot = user;
}

void ZvGenericPresetManager::setRecordWriter(RecordWriter writer)
{
    recordWriter = writer ? std::move(writer)
                          : RecordWriter([](const ZvGenericPreset& record, const fs::path& path) {
                                return record.writeToFile(path, ZvGenericPreset::Links::replace);
                            });
}

void ZvGenericPresetManager::setRevealer(Revealer newRevealer)
{
    revealer = newRevealer ? std::move(newRevealer) : Revealer(ZvPresetFileOperations::revealInFileBrowser);
}

// Takes the first data folder, in list order, that already holds the product's preset folder.
// Relative and empty entries are passed over, and a folder that cannot be examined counts as
// absent.
fs::path ZvGenericPresetManager::getFactoryPresetFolder(const std::string& product)
{
    const fs::path tail = fs::path(kPresetsSubPath) / folderNameOrDefault(product);
    const fs::path user = getUserPresetFolder(product);
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // "/a:/b" has size 5: the colon at 2 gives "/a" and start 3, then the missing colon is clamped
    // to 5, giving "/b" and start 6, which ends the loop. Without the clamp, end + 1 would wrap to
    // 0 and start over.
    while (start <= list.size())
    {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string entry = list.substr(start, end - start);
        std::error_code ec;
        // The user's own folder listed among the data folders holds no Factory presets.
        if (!entry.empty() && entry[0] == '/' && fs::is_directory(fs::path(entry) / tail, ec)
            && !ZvPresetFileOperations::isSameEntry(fs::path(entry) / tail, user))
            return fs::path(entry) / tail;
        start = end + 1;
    }
    // Where the packages install it, also for a host that lists data folders without it.
    return fs::path("/usr/share") / tail;
}

// Builds the path without checking that it exists. With HOME at /home/me and no XDG_DATA_HOME the
// data folder is /home/me/.local/share; without either it is /.local/share.
fs::path ZvGenericPresetManager::getUserPresetFolder(const std::string& product)
{
    fs::path data = absoluteEnv("XDG_DATA_HOME");
    if (data.empty())
    {
        const fs::path home = absoluteEnv("HOME");
        data = (home.empty() ? fs::path("/") : home) / ".local/share";
    }
    return data / kPresetsSubPath / folderNameOrDefault(product);
}

fs::path ZvGenericPresetManager::getFactoryRootPath() const
{
    return fixedFactoryRoot.empty() ? getFactoryPresetFolder(productFolderName) : fixedFactoryRoot;
}

fs::path ZvGenericPresetManager::getUserRootPath() const
{
    return fixedUserRoot.empty() ? getUserPresetFolder(productFolderName) : fixedUserRoot;
}

// Compares byte by byte, ignoring case for ASCII letters only. "Ab" comes before "abc" because it
// is shorter, while "Bass" and "bass" are equal, neither being less.
bool ZvGenericPresetManager::displayPathLess(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        // The fixed signedness gives the same order on every platform. Bytes from 0x80 up become
        // negative, so a name starting with byte 0xC3 (-61) sorts ahead of one starting with 'a'
        // (97).
        int x = static_cast<signed char>(a[i]);
        int y = static_cast<signed char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool ZvGenericPresetManager::listOrderLess(const ZvPresetItem* a, const ZvPresetItem* b)
{
    if (displayPathLess(a->getDisplayPath(), b->getDisplayPath()))
        return true;
    if (displayPathLess(b->getDisplayPath(), a->getDisplayPath()))
        return false;
    // Paths that differ only in case tie above; the creation index gives them a definite order, so
    // sorting does not shuffle them.
    return a->getCreationIndex() < b->getCreationIndex();
}

void ZvGenericPresetManager::clear()
{
    // Keeps the index: a clear followed by a rescan still knows the unchanged files.
    auto index = library->index;
    // The index is taken out first because this assignment destroys the old library with all its
    // items. Unlike adopt, this does not notify the listeners.
    library = std::make_unique<Library>();
    library->index = std::move(index);
}

// The new library must not be null, since the queries use it unchecked. The old one is gone before
// the listeners run, so they see only the new list and must drop any item pointers they kept.
void ZvGenericPresetManager::adopt(std::unique_ptr<Library> scanned)
{
    std::swap(library, scanned);
    scanned.reset();
    notifyListeners(ListEvent::listChanged);
}

void ZvGenericPresetManager::notifyListeners(ListEvent event)
{
    // Walks a copy, so a listener may add or remove listeners while it is called. One removed
    // during the round is still called in that round; one added waits for the next event.
    const auto listeners = listListeners;
    for (const auto& [token, listener] : listeners)
        if (listener)
            listener(event);
}

// Tokens count upwards, so removing a listener does not free its token for the next one.
int ZvGenericPresetManager::addListListener(ListListener listener)
{
    listListeners.emplace_back(nextListenerToken, std::move(listener));
    return nextListenerToken++;
}

void ZvGenericPresetManager::removeListListener(int token)
{
    listListeners.erase(std::remove_if(listListeners.begin(), listListeners.end(),
                                       [token](const auto& entry) { return entry.first == token; }),
                        listListeners.end());
}

const std::vector<ZvPresetFolder*>& ZvGenericPresetManager::categoriesOf(int source) const
{
    // Gives the returned reference something lasting to refer to when the source is out of range.
    static const std::vector<ZvPresetFolder*> none;
    return source >= 0 && source <= 2 ? library->categories[source] : none;
}

// 0x00020003 splits into source 2 and position 3. A negative number is half of a unique id and no
// category; it and unknown positions give a result whose folder the callers test for null.
ZvGenericPresetManager::CategoryInfo ZvGenericPresetManager::findCategory(int category) const
{
    if (category < 0)
        return {};
    const auto& list = categoriesOf(category >> 16);
    const std::size_t index = std::size_t(category & 0xFFFF);
    if (index >= list.size())
        return {};
    ZvPresetFolder* folder = list[index];
    // Kind 1 is a root, kind 2 a folder inside one; getCategoryName picks its indentation by it.
    return { folder, folder->isFactory(), folder->getParent() == nullptr ? 1 : 2 };
}

ZvPresetItem* ZvGenericPresetManager::findItem(int category, int index) const
{
    // Packing the pair into a locator lets a unique id split over category and index take the same
    // way as a real position.
    return findItem(SettingLocator{ category, std::uint32_t(index), true, 0 });
}

ZvPresetItem* ZvGenericPresetManager::findItem(const SettingLocator& locator) const
{
    if (locator.form() == SettingLocator::Form::uid)
        return findItemByUID(locator.toUID());
    const CategoryInfo info = findCategory(locator.category());
    return info.folder != nullptr ? info.folder->getPresetChild(int(locator.index())) : nullptr;
}

// Looks only in the current library, so an id whose preset is no longer listed gives nullptr.
ZvPresetItem* ZvGenericPresetManager::findItemByUID(std::uint64_t id) const
{
    const auto found = library->uidIndex.find(id);
    return found != library->uidIndex.end() ? found->second : nullptr;
}

// The locator forms go through the server interface's (category, index) words.
const ZvGenericPreset* ZvGenericPresetManager::getPreset(const SettingLocator& locator)
{
    return getPreset(locator.first, int(locator.second));
}

std::string ZvGenericPresetManager::getPresetName(const SettingLocator& locator)
{
    return getPresetName(locator.first, int(locator.second));
}

bool ZvGenericPresetManager::savePreset(const SettingLocator& locator, const ZvGenericPreset& record)
{
    return savePreset(locator.first, int(locator.second), record);
}

bool ZvGenericPresetManager::renamePreset(const SettingLocator& locator, const std::string& name)
{
    return renamePreset(locator.first, int(locator.second), name);
}

bool ZvGenericPresetManager::deletePreset(const SettingLocator& locator)
{
    return deletePreset(locator.first, int(locator.second));
}

bool ZvGenericPresetManager::revealPresetFile(const SettingLocator& locator)
{
    return revealPresetFile(locator.first, int(locator.second));
}

int ZvGenericPresetManager::getNumCategories(int source)
{
    if (source == 0)
        return static_cast<int>(library->categories[0].size());
    return static_cast<int>(categoriesOf(source).size());
}

std::string ZvGenericPresetManager::getCategoryName(int category)
{
    const CategoryInfo info = findCategory(category);
    if (info.folder == nullptr)
        return {};
    // A root without a name of its own is shown under the name of its source.
    if (info.kind == 1)
        return "\t" + (info.folder->getName().empty() ? std::string(info.factory ? "Factory" : "User")
                                                      : info.folder->getName());
    return "\t\t" + info.folder->getName();
}

int ZvGenericPresetManager::getNumEntriesInCategory(int category)
{
    const CategoryInfo info = findCategory(category);
    return info.folder != nullptr ? info.folder->getNumChildren() : 0;
}

std::string ZvGenericPresetManager::getPresetName(int category, int index)
{
    const ZvPresetItem* item = findItem(category, index);
    return item != nullptr ? item->getName() : std::string();
}

std::uint64_t ZvGenericPresetManager::getPresetUID(int category, int index)
{
    ZvPresetItem* item = findItem(category, index);
    return item != nullptr ? item->getUID() : 0;
}

const ZvGenericPreset* ZvGenericPresetManager::getPreset(int category, int index)
{
    ZvPresetItem* item = findItem(category, index);
    return item != nullptr ? item->getPreset() : nullptr;
}

std::string ZvGenericPresetManager::getSourceTypeName(int source)
{
    switch (source)
    {
    case 0: return "All";
    case 1: return "Factory";
    case 2: return "User";
    default: return {};
    }
}

// Adds up the folder positions from the preset's parent to its root, then adjusts the sum for the
// list that source asks for. The result's category carries no source in its high bits.
SettingLocator ZvGenericPresetManager::getCategoryPosition(int source, const SettingLocator& locator)
{
    const ZvPresetItem* item = findItem(locator);
    if (item == nullptr)
        return locator;
    const ZvPresetFolder* parent = item->getParent();
    // Presets below the first folder level belong to no category.
    if (parent != nullptr && parent->getParent() != nullptr && parent->getParent()->getParent() != nullptr)
        return { locator.first, locator.second, false, locator.spare };
    int sum = 0;
    for (const ZvPresetItem* folder = parent; folder != nullptr; folder = folder->getParent())
    {
        // The adjustments below apply once, at the root, where it is known whether the preset is
        // Factory or User.
        sum += folder->getPositionInFolder();
        if (folder->getParent() != nullptr)
            continue;
        if (folder->isFactory() && source == 2)
            sum = 0;
        // The list of all roots has the User categories after the Factory ones: with 5 Factory
        // categories, a User sum of 2 becomes 7. A preset asked for in the other source's list
        // gets category 0.
        if (!folder->isFactory() && source == 0)
            sum += getNumCategories(1);
        if (!folder->isFactory() && source == 1)
            sum = 0;
    }
    return { sum, static_cast<std::uint32_t>(item->getPositionInFolder()), locator.valid, locator.spare };
}

int ZvGenericPresetManager::getNumPresets() const
{
    return static_cast<int>(library->presets.size());
}

ZvPresetItem* ZvGenericPresetManager::getPresetItem(int position) const
{
    return position >= 0 && position < getNumPresets() ? library->presets[std::size_t(position)] : nullptr;
}

const ZvGenericPreset* ZvGenericPresetManager::getPresetAt(int position)
{
    ZvPresetItem* item = getPresetItem(position);
    return item != nullptr ? item->getPreset() : nullptr;
}

ZvPresetFolder* ZvGenericPresetManager::getRootFolder(int which) const
{
    return which >= 0 && std::size_t(which) < library->roots.size() ? library->roots[std::size_t(which)].get() : nullptr;
}

// A locator that names no preset answers 0, whereas findPresetIndexByPath answers -1.
int ZvGenericPresetManager::getPresetListIndex(const SettingLocator& locator) const
{
    const ZvPresetItem* item = findItem(locator);
    return item != nullptr ? item->getListPosition() : 0;
}

// The locator is made from the unique id, so it does not depend on the list position it was asked
// by. A position outside the list gives a default locator.
SettingLocator ZvGenericPresetManager::getPresetLocator(int position) const
{
    ZvPresetItem* item = getPresetItem(position);
    return item != nullptr ? SettingLocator::fromUID(item->getUID()) : SettingLocator{};
}

int ZvGenericPresetManager::findPresetIndexByPath(const std::string& path) const
{
    // Roots are searched in their stored order and the first match wins.
    for (const auto& root : library->roots)
        if (ZvPresetItem* found = root->findByPath(path))
            return found->getListPosition();
    return -1;
}
