#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <filesystem>
#include <memory>
#include <string>

// The three per-user settings files: "VekConsole3d/VekConsole3d.prefs" (preset browser and colour
// picker choices), "Zv Plugin Preferences/ZvShell.settings" (preference trees, display settings) and
// "Zv Plugin Preferences/ZvPlugins.settings" (how the editor view draws), under $XDG_CONFIG_HOME
// (~/.config). XML in the toolkit's property-file form (see ZvSettingsXml.h), read and written by our own
// reader and writer; case-sensitive keys, saved 3000 ms after the last change, written whole to a temporary
// file and renamed. A save takes the folder's advisory lock (as library writes take theirs; after about 2 s of
// another process holding it the save fails and stays pending), reads the file again and writes only this
// session's changes since its last read or write over what it holds; the merged values become this session's.
// A file that cannot be opened or read (descriptor limit, permission, I/O error, not a regular
// file) is left as it is: the defaults are used and nothing is saved over it this session. A file read whole and
// found damaged is kept aside under the first free name of "<file>.bad", "<file>.bad.1", ... (an earlier copy is
// never replaced) and the defaults are used; a file another process saved in its place meanwhile is read instead.
// Where the file system has no exclusive rename the damaged bytes are copied aside and the file stays until the
// next save replaces it: nothing is linked or removed.
// Pending changes are saved when the module's last plug-in goes and at module exit.
// Threads: message thread only, every operation.

// One settings file: its values, saved millisecondsBeforeSaving after the last change (0: at once).
class ZvSettingsFile : public juce::PropertySet, private juce::Timer
{
public:
    // Reads the file (moving a damaged one aside; one that cannot be read is left alone and never saved over).
    ZvSettingsFile(const std::filesystem::path& path, int millisecondsBeforeSaving = 3000);
    // Writes pending changes.
    ~ZvSettingsFile() override;

    juce::PropertySet& properties() { return *this; }
    const std::filesystem::path& getPath() const { return path; }
    // Writes pending changes now; true when nothing was pending or the write succeeded. Values that would not
    // read back (see writeSettingsXml) are refused before anything is written: false, the file as it was. False
    // too, with nothing written, for a file that could not be read (isKeptUnread).
    bool saveIfNeeded();
    bool needsToBeSaved() const { return needsWriting; }
    // Whether the file could not be read (at construction or at a save) and is therefore never written.
    bool isKeptUnread() const { return keptUnread; }

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;
    bool save();
    // Reads the file's values into `into` (empty when it is absent, damaged or unreadable); false when it kept
    // changing while a damaged one was kept aside.
    bool read(juce::StringPairArray& into);
    // One read of the file; false when another file took its place while a damaged one was kept aside.
    bool readOnce(juce::StringPairArray& into);

    std::filesystem::path path;
    int millisecondsBeforeSaving;
    bool needsWriting = false;
    bool keptUnread = false;
    // The values as last read from or written to the file: a save writes only what changed since.
    juce::StringPairArray baseline{ false };
};

// Test seam: the rename that keeps a damaged file aside, never replacing what stands at `to` (by default
// renameat2 with RENAME_NOREPLACE); 0, or -1 with errno set. nullptr restores it. Returns the previous one.
using ZvExclusiveRename = int (*)(const char* from, const char* to);
ZvExclusiveRename setExclusiveRenameForTesting(ZvExclusiveRename rename);

// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::filesystem::path settingsFolder();

// Each makes sure the toolkit's message manager exists, creates its file on first use and keeps it until
// module exit (a later call makes it again). Never null.
ZvSettingsFile* getAppPreferences();
ZvSettingsFile* getShellSettings();
ZvSettingsFile* getPluginsSettings();
// The ZvPlugins file's boolean of key, or the default when the key is absent.
bool getPluginsSettingBool(const juce::String& key, bool defaultValue);

// "auto_apply_selected_preset" of the VekConsole3d file (default false), read by the preset selector and
// stored by its "Audition on select" toggle.
bool getAutoApplySelectedPreset();
void setAutoApplySelectedPreset(bool on);
// "global_color_picker" of the VekConsole3d file: 0, 1 or 2; anything else reads as 0.
int getGlobalColorPicker();

// Writes the pending changes of every open settings file.
void saveAllSettings();
// Saves and closes every open settings file (the module's exit release).
void releaseSettingsFiles();
