#include "presets/ZvSettingsFiles.h"

#include "core/framework/ZvModuleConstants.h"
#include "core/log/ZvDebugLog.h"
#include "presets/ZvSettingsXml.h"
#include "presets/library/ZvLibraryWriteLock.h"
#include "presets/record/ZvGenericPreset.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Damaged copies kept beside a settings file at most; past them a damaged file stays where it is.
constexpr int kMaxKeptAside = 1000;
// Reads of a file that another process keeps replacing while a damaged one is kept aside.
constexpr int kReadAttempts = 4;

// The file's bytes: false with the reason when it cannot be opened or read, which leaves it as it is, or when it
// is larger than any settings file we write (damaged).
enum class Read
{
    whole,
    absent,
    unreadable,
    damaged
};

bool writeWhole(int fd, const char* text, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t n = ::write(fd, text + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// What was read: the file stays open so that its inode cannot be taken by another file while we decide on it.
struct HeldFile
{
    std::FILE* file = nullptr;
    struct stat identity {};
    HeldFile() = default;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() { release(); }
    void release()
    {
        if (file != nullptr)
            std::fclose(file);
        file = nullptr;
    }
};

Read readBytes(const fs::path& path, std::string& out, std::string& error, HeldFile& held)
{
    held.release();
    std::FILE* file = ZvGenericPreset::openRegularFile(path);
    if (file == nullptr)
    {
        if (errno == ENOENT)
            return Read::absent;
        error = errno == EINVAL ? std::string("not a regular file")
                                : "cannot be opened: " + std::error_code(errno, std::generic_category()).message();
        return Read::unreadable;
    }
    held.file = file;
    out.assign(kMaxSettingsFileBytes + 1, '\0');
    const std::size_t read = std::fread(out.data(), 1, out.size(), file);
    const int readError = std::ferror(file) != 0 ? errno : 0;
    if (readError != 0 || ::fstat(fileno(file), &held.identity) != 0)
    {
        error = "cannot be read: " + std::error_code(readError != 0 ? readError : errno, std::generic_category()).message();
        held.release();
        return Read::unreadable;
    }
    out.resize(read);
    return Read::whole;
}

int systemExclusiveRename(const char* from, const char* to)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

ZvExclusiveRename exclusiveRename = systemExclusiveRename;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool sameFileAt(const fs::path& path, const struct stat& identity)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && sameFile(info, identity);
}

std::string asideName(const fs::path& path, int n)
{
    return path.string() + (n == 0 ? std::string(".bad") : ".bad." + std::to_string(n));
}

// Whether the file at `path` holds the bytes of the open file `fd`, compared a block at a time.
bool sameContent(const fs::path& path, int fd)
{
    const int other = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (other < 0)
        return false;
    char mine[1 << 14];
    char theirs[sizeof mine];
    bool same = true;
    for (off_t at = 0; same;)
    {
        const ssize_t n = ::pread(fd, mine, sizeof mine, at);
        const ssize_t m = n < 0 ? -1 : ::pread(other, theirs, static_cast<std::size_t>(n) + (n == 0 ? 1 : 0), at);
        same = n >= 0 && m == n && std::memcmp(mine, theirs, static_cast<std::size_t>(n)) == 0;
        if (n <= 0)
            break;
        at += n;
    }
    ::close(other);
    return same;
}

// Copies the whole of the open file `from` into `to`.
bool copyWhole(int from, int to)
{
    char block[1 << 14];
    for (off_t at = 0;;)
    {
        const ssize_t n = ::pread(from, block, sizeof block, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeWhole(to, block, static_cast<std::size_t>(n)))
            return false;
        at += n;
    }
}

enum class Aside
{
    kept,    // under the name returned
    changed, // another file took the damaged one's place meanwhile: read again
    failed   // errno set
};

// A file system without an exclusive rename: the damaged file is copied to the first free name (a name
// already holding the same bytes counts as kept) and the file itself stays until the next save replaces it.
// Nothing is linked, renamed or removed, so no file of another process can go.
Aside copyAside(const fs::path& path, const HeldFile& held, fs::path& aside)
{
    for (int n = 0; n < kMaxKeptAside; ++n)
    {
        const std::string name = asideName(path, n);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno != EEXIST)
                return Aside::failed;
            if (sameContent(name, fileno(held.file)))
            {
                aside = name;
                return Aside::kept;
            }
            continue;
        }
        bool written = copyWhole(fileno(held.file), fd) && ::fsync(fd) == 0;
        const int error = errno;
        written = ::close(fd) == 0 && written;
        if (!written)
        {
            // The partial copy is ours alone: made exclusively just now.
            ::unlink(name.c_str());
            errno = error != 0 ? error : EIO;
            return Aside::failed;
        }
        aside = name;
        return Aside::kept;
    }
    errno = EEXIST;
    return Aside::failed;
}

// Moves the damaged file (held open) to the first free name of "<file>.bad", "<file>.bad.1", ...; an earlier
// copy is never replaced. A file another process saved in its place meanwhile is put back, never kept aside.
Aside keepAside(const fs::path& path, const HeldFile& held, fs::path& aside)
{
    for (int n = 0; n < kMaxKeptAside; ++n)
    {
        const std::string name = asideName(path, n);
        if (exclusiveRename(path.c_str(), name.c_str()) == 0)
        {
            if (sameFileAt(name, held.identity))
            {
                aside = name;
                return Aside::kept;
            }
            // Not ours: it goes back unless a still newer save stands there, which supersedes it.
            exclusiveRename(name.c_str(), path.c_str());
            return Aside::changed;
        }
        if (errno == EEXIST)
            continue;
        if (errno == ENOENT)
            return Aside::changed;
        if (errno != EINVAL && errno != ENOSYS)
            return Aside::failed;
        const Aside copied = copyAside(path, held, aside);
        return copied == Aside::kept && !sameFileAt(path, held.identity) ? Aside::changed : copied;
    }
    errno = EEXIST;
    return Aside::failed;
}

}

ZvSettingsFile::ZvSettingsFile(const fs::path& filePath, int milliseconds)
    : juce::PropertySet(false), path(filePath), millisecondsBeforeSaving(milliseconds)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!read(getAllProperties()))
        logMessage(1, "Settings: \"%s\" kept changing while it was read; defaults used\n", path.c_str());
    baseline = getAllProperties();
}

bool ZvSettingsFile::read(juce::StringPairArray& into)
{
    // Read again when another process saved in place of a damaged file while it was being kept aside.
    for (int attempt = 0; attempt < kReadAttempts; ++attempt)
    {
        into.clear();
        if (readOnce(into))
            return true;
    }
    into.clear();
    return false;
}

bool ZvSettingsFile::readOnce(juce::StringPairArray& into)
{
    std::string bytes;
    std::string error;
    HeldFile held;
    const Read read = readBytes(path, bytes, error, held);
    if (read == Read::absent)
        return true;
    if (read == Read::unreadable)
    {
        // Whatever it holds stays: this session runs on the defaults and never saves over it.
        keptUnread = true;
        logMessage(1, "Settings: \"%s\" %s; defaults used, nothing saved over it\n", path.c_str(), error.c_str());
        return true;
    }
    ZvSettingsValues values;
    if (readSettingsXml(bytes, values, error))
    {
        for (const auto& [name, value] : values)
        {
            // The toolkit's text ends at a NUL: such a value takes its default instead of being cut.
            if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
            {
                logMessage(1, "Settings: \"%s\": a value holding a NUL character is ignored\n", path.c_str());
                continue;
            }
            into.set(juce::String::fromUTF8(name.data(), static_cast<int>(name.size())),
                     juce::String::fromUTF8(value.data(), static_cast<int>(value.size())));
        }
        return true;
    }
    fs::path aside;
    const Aside kept = keepAside(path, held, aside);
    if (kept == Aside::changed)
        return false;
    if (kept == Aside::kept)
        logMessage(1, "Settings: \"%s\" is damaged (%s); kept as \"%s\", defaults used\n", path.c_str(),
                   error.c_str(), aside.c_str());
    else
    {
        const int asideError = errno;
        keptUnread = true;
        logMessage(1, "Settings: \"%s\" is damaged (%s) and cannot be kept aside (%s); defaults used, nothing "
                      "saved over it\n",
                   path.c_str(), error.c_str(), std::strerror(asideError));
    }
    return true;
}

ZvSettingsFile::~ZvSettingsFile()
{
    stopTimer();
    if (!saveIfNeeded())
        logMessage(1, "Settings: \"%s\" could not be saved\n", path.c_str());
}

void ZvSettingsFile::propertyChanged()
{
    needsWriting = true;
    if (millisecondsBeforeSaving > 0)
        startTimer(millisecondsBeforeSaving);
    else if (millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void ZvSettingsFile::timerCallback()
{
    if (!saveIfNeeded())
        logMessage(1, "Settings: \"%s\" could not be saved\n", path.c_str());
}

bool ZvSettingsFile::saveIfNeeded()
{
    const juce::ScopedLock sl(getLock());
    return !needsWriting || save();
}

namespace
{
ZvSettingsValues toValues(const juce::StringPairArray& all)
{
    ZvSettingsValues values;
    for (int i = 0; i < all.size(); ++i)
        values.emplace_back(all.getAllKeys()[i].toStdString(), all.getAllValues()[i].toStdString());
    return values;
}
}

bool ZvSettingsFile::save()
{
    stopTimer();
    if (keptUnread)
        return false;
    const juce::StringPairArray& mine = getAllProperties();
    std::string text;
    std::string error;
    if (!writeSettingsXml(toValues(mine), text, error))
    {
        logMessage(1, "Settings: \"%s\" not saved: %s\n", path.c_str(), error.c_str());
        return false;
    }

    // Other processes save this file too: under the folder's lock, this session's changes since the baseline go
    // over what is on disk now, so no key another process saved meanwhile is undone.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const ZvLibraryWriteLock lock(path.parent_path());
    if (!lock.held())
    {
        logMessage(1, "Settings: \"%s\" not saved: another process keeps its folder locked\n", path.c_str());
        return false;
    }
    juce::StringPairArray merged(false);
    if (!read(merged))
    {
        logMessage(1, "Settings: \"%s\" not saved: it kept changing while it was read\n", path.c_str());
        return false;
    }
    // Unreadable now: left as it is, as at construction.
    if (keptUnread)
        return false;
    for (int i = 0; i < mine.size(); ++i)
    {
        const juce::String& key = mine.getAllKeys()[i];
        const juce::String& value = mine.getAllValues()[i];
        if (!baseline.containsKey(key) || baseline.getValue(key, {}) != value)
            merged.set(key, value);
    }
    for (const juce::String& key : baseline.getAllKeys())
        if (!mine.containsKey(key))
            merged.remove(juce::StringRef(key));
    if (!writeSettingsXml(toValues(merged), text, error))
    {
        logMessage(1, "Settings: \"%s\" not saved: %s\n", path.c_str(), error.c_str());
        return false;
    }

    // Written whole to a new file beside it, then renamed over it.
    std::string temporary;
    const int fd = ZvGenericPreset::createExclusiveFile(
        path.string() + ".tmp-" + std::to_string(static_cast<long>(::getpid())), temporary);
    if (fd < 0)
        return false;
    bool written = writeWhole(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    getAllProperties() = merged;
    baseline = merged;
    needsWriting = false;
    return true;
}

ZvExclusiveRename setExclusiveRenameForTesting(ZvExclusiveRename rename)
{
    return std::exchange(exclusiveRename, rename != nullptr ? rename : systemExclusiveRename);
}

fs::path settingsFolder()
{
    if (const char* value = std::getenv("XDG_CONFIG_HOME"); value != nullptr && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr && home[0] == '/' ? home : "/") / ".config";
}

namespace
{
enum Which
{
    kApp,
    kShell,
    kPlugins,
    kCount
};

std::unique_ptr<ZvSettingsFile>& slot(int which)
{
    static std::unique_ptr<ZvSettingsFile> files[kCount];
    return files[which];
}

void saveAtLastPlugIn()
{
    saveAllSettings();
}

ZvSettingsFile* open(int which)
{
    juce::MessageManager::getInstance();
    auto& file = slot(which);
    if (!file)
    {
        static const char* const parts[kCount][2] = { { "VekConsole3d", "VekConsole3d.prefs" },
                                                      { "Zv Plugin Preferences", "ZvShell.settings" },
                                                      { "Zv Plugin Preferences", "ZvPlugins.settings" } };
        file = std::make_unique<ZvSettingsFile>(settingsFolder() / parts[which][0] / parts[which][1]);
        registerModuleRelease(releaseSettingsFiles);
        registerLastPlugInHook(saveAtLastPlugIn);
    }
    return file.get();
}
}

ZvSettingsFile* getAppPreferences() { return open(kApp); }
ZvSettingsFile* getShellSettings() { return open(kShell); }
ZvSettingsFile* getPluginsSettings() { return open(kPlugins); }

bool getPluginsSettingBool(const juce::String& key, bool defaultValue)
{
    return getPluginsSettings()->getBoolValue(key, defaultValue);
}

bool getAutoApplySelectedPreset()
{
    return getAppPreferences()->getBoolValue("auto_apply_selected_preset", false);
}

void setAutoApplySelectedPreset(bool on)
{
    getAppPreferences()->setValue("auto_apply_selected_preset", on);
}

int getGlobalColorPicker()
{
    const int kind = getAppPreferences()->getIntValue("global_color_picker", 0);
    return kind >= 0 && kind <= 2 ? kind : 0;
}

void saveAllSettings()
{
    for (int i = 0; i < kCount; ++i)
        if (auto& file = slot(i); file && !file->saveIfNeeded())
            logMessage(1, "Settings: \"%s\" could not be saved\n", file->getPath().c_str());
}

void releaseSettingsFiles()
{
    for (int i = 0; i < kCount; ++i)
        slot(i).reset();
}
