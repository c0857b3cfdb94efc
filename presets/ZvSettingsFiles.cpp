#include "presets/ZvSettingsFiles.h"

#include "core/framework/ZvModuleConstants.h"
#include "core/log/ZvDebugLog.h"

#include <cstdlib>

namespace fs = std::filesystem;

ZvSettingsFile::ZvSettingsFile(const fs::path& filePath, int millisecondsBeforeSaving) : path(filePath)
{
    juce::PropertiesFile::Options options;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    const juce::File target(juce::String::fromUTF8(path.c_str()));
    target.getParentDirectory().createDirectory();
    file = std::make_unique<juce::PropertiesFile>(target, options);
    if (!file->isValidFile())
    {
        const juce::File aside(target.getFullPathName() + ".bad");
        aside.deleteFile();
        if (target.moveFileTo(aside))
            logMessage(1, "Settings: \"%s\" cannot be read; kept as \"%s\", defaults used\n", path.c_str(),
                       aside.getFullPathName().toRawUTF8());
        else
            logMessage(1, "Settings: \"%s\" cannot be read; defaults used\n", path.c_str());
        file->clear();
        file->reload();
    }
}

ZvSettingsFile::~ZvSettingsFile()
{
    if (file && !file->saveIfNeeded())
        logMessage(1, "Settings: \"%s\" could not be saved\n", path.c_str());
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

juce::PropertiesFile* open(int which)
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
    return &file->properties();
}
}

juce::PropertiesFile* getAppPreferences() { return open(kApp); }
juce::PropertiesFile* getShellSettings() { return open(kShell); }
juce::PropertiesFile* getPluginsSettings() { return open(kPlugins); }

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
