#include "presets/ZvSettingsFiles.h"

#include "core/framework/ZvModuleConstants.h"
#include "core/log/ZvDebugLog.h"
#include "presets/ZvSettingsXml.h"
#include "presets/record/ZvGenericPreset.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Damaged copies kept beside a settings file at most; past them a damaged file stays where it is.
constexpr int kMaxKeptAside = 1000;

// The file's bytes: false with the reason when it cannot be opened or read, which leaves it as it is, or when it
// is larger than any settings file we write (damaged).
enum class Read
{
    whole,
    absent,
    unreadable,
    damaged
};

Read readBytes(const fs::path& path, std::string& out, std::string& error)
{
    std::FILE* file = ZvGenericPreset::openRegularFile(path);
    if (file == nullptr)
    {
        if (errno == ENOENT)
            return Read::absent;
        error = errno == EINVAL ? std::string("not a regular file")
                                : "cannot be opened: " + std::error_code(errno, std::generic_category()).message();
        return Read::unreadable;
    }
    out.assign(kMaxSettingsFileBytes + 1, '\0');
    const std::size_t read = std::fread(out.data(), 1, out.size(), file);
    const int readError = std::ferror(file) != 0 ? errno : 0;
    std::fclose(file);
    if (readError != 0)
    {
        error = "cannot be read: " + std::error_code(readError, std::generic_category()).message();
        return Read::unreadable;
    }
    out.resize(read);
    return Read::whole;
}

// Moves a damaged file to the first free name of "<file>.bad", "<file>.bad.1", ...; an earlier copy is never
// replaced. The name it took, or empty with the file left in place.
fs::path keepAside(const fs::path& path)
{
    for (int n = 0; n < kMaxKeptAside; ++n)
    {
        fs::path aside = path;
        aside += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return {};
        // A file system without an exclusive rename: a second name, made only where none stands, then the first
        // one dropped.
        if (::link(path.c_str(), aside.c_str()) == 0)
        {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool writeWhole(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}

ZvSettingsFile::ZvSettingsFile(const fs::path& filePath, int milliseconds)
    : juce::PropertySet(false), path(filePath), millisecondsBeforeSaving(milliseconds)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string bytes;
    std::string error;
    const Read read = readBytes(path, bytes, error);
    if (read == Read::absent)
        return;
    if (read == Read::unreadable)
    {
        // Whatever it holds stays: this session runs on the defaults and never saves over it.
        keptUnread = true;
        logMessage(1, "Settings: \"%s\" %s; defaults used, nothing saved over it\n", path.c_str(), error.c_str());
        return;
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
            getAllProperties().set(juce::String::fromUTF8(name.data(), static_cast<int>(name.size())),
                                   juce::String::fromUTF8(value.data(), static_cast<int>(value.size())));
        }
        return;
    }
    const fs::path aside = keepAside(path);
    const int asideError = errno;
    if (!aside.empty())
        logMessage(1, "Settings: \"%s\" is damaged (%s); kept as \"%s\", defaults used\n", path.c_str(),
                   error.c_str(), aside.c_str());
    else
    {
        keptUnread = true;
        logMessage(1, "Settings: \"%s\" is damaged (%s) and cannot be kept aside (%s); defaults used, nothing "
                      "saved over it\n",
                   path.c_str(), error.c_str(), std::strerror(asideError));
    }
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

bool ZvSettingsFile::save()
{
    stopTimer();
    if (keptUnread)
        return false;
    ZvSettingsValues values;
    const juce::StringPairArray& all = getAllProperties();
    for (int i = 0; i < all.size(); ++i)
        values.emplace_back(all.getAllKeys()[i].toStdString(), all.getAllValues()[i].toStdString());
    std::string text;
    std::string error;
    if (!writeSettingsXml(values, text, error))
    {
        logMessage(1, "Settings: \"%s\" not saved: %s\n", path.c_str(), error.c_str());
        return false;
    }

    // Written whole to a new file beside it, then renamed over it.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string temporary;
    const int fd = ZvGenericPreset::createExclusiveFile(
        path.string() + ".tmp-" + std::to_string(static_cast<long>(::getpid())), temporary);
    if (fd < 0)
        return false;
    bool written = writeWhole(fd, text) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    needsWriting = false;
    return true;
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
