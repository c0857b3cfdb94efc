// Gallery pages of the preset browser over a throw-away preset tree (opened on a preset, and filtered) and of
// the preferences page with the product's preference tree, at scale 1 and 2. Settings are read from a
// throw-away folder, never the user's.

#include "presets/ZvGenericPresetManager.h"
#include "presets/ZvPreferenceTree.h"
#include "presets/ZvSettingsFiles.h"
#include "editor/browser/ZvPresetSelector.h"
#include "editor/prefs/ZvPluginLogoView_Prefs.h"

#include "core/framework/IZvPlugInUI.h"
#include "core/text/ZvTextUtilities.h"
#include "tests/support/NullPlugInUI.h"
#include "widgets/dialogs/ZvCallOutBox.h"

#include "tools/gallery/ZvGallerySheet.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages); // the toolkit's Linux queue pump
}

namespace
{
using zvgallery::Sheet;

// The tree view lays its rows out (and makes their editors) on an asynchronous update.
void settle()
{
    // Passing true makes the pump return false on an empty queue instead of waiting, and that ends
    // the loop. The limit of 1000 calls stops a message that keeps posting itself from hanging the
    // gallery.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {}
}

// A preset tree in a temporary folder, removed with the object.
struct PresetTree
{
    juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("zv_gallery_presets", {});
    ZvGenericPresetManager manager;
    std::uint64_t chosen = 0;

    PresetTree()
    {
        const std::filesystem::path base = root.getFullPathName().toStdString();
        const struct { const char* path; double gain; } files[] = {
            { "Factory/Bass/Deep Bass.zvpreset", 0.2 }, { "Factory/Bass/BASSLINE.zvpreset", 0.3 },
            { "Factory/Bass/Sub Rumble.zvpreset", 0.4 }, { "Factory/Drums/Kick Boost.zvpreset", 0.5 },
            { "Factory/Drums/Tom Body.zvpreset", 0.6 }, { "Factory/Keys/Organ Floor.zvpreset", 0.7 },
            { "User/Mine/Warm Low End.zvpreset", 0.8 }, { "User/Mine/Live/Stage Sub.zvpreset", 0.9 },
        };
        for (const auto& f : files)
        {
            ZvGenericPreset record;
            record.setValue(fourCC("gain"), f.gain);
            record.assignNewUID();
            std::filesystem::create_directories((base / f.path).parent_path());
            record.writeToFile(base / f.path);
            // One path contains "Kick", so chosen becomes that preset's UID, read after
            // assignNewUID() has set it. Without a match it would stay 0, the value browserPage()
            // uses for its target without a preset.
            if (std::string(f.path).find("Kick") != std::string::npos)
                chosen = record.getUID();
        }
        manager.setRootPaths(base / "Factory", base / "User");
        manager.rescan();
    }
    ~PresetTree() { root.deleteRecursively(); }
};

// Gives a selector something to open on: the tree's server and one current locator. Capturing
// returns null, and restoring or applying does nothing, so choosing a preset changes nothing here.
// The server is held by reference and must outlive the target.
class Target : public IZvPresetTarget
{
public:
    Target(IParamServer& server, std::uint64_t current) : server(server), current(SettingLocator::fromUID(current)) {}
    IParamServer* getPresetServer() override { return &server; }
    IPresetHolder* captureState() override { return nullptr; }
    void restoreState(IPresetHolder*) override {}
    void applyPreset(const SettingLocator&) override {}
    SettingLocator getCurrentLocator() override { return current; }

private:
    IParamServer& server;
    SettingLocator current;
};

// Shows two selectors over the same tree, the left one on the chosen preset and the right one with
// UID 0 and a filter. Locals are destroyed in reverse order, so the call-outs go before the
// selectors they show, and those before their targets and the sheet.
bool browserPage(const juce::File& out, float scale, PresetTree& tree)
{
    Sheet sheet(1360, 470);
    Target opened(tree.manager, tree.chosen);
    Target fresh(tree.manager, 0);
    ZvPresetSelector onPreset(&opened, -1, -1);
    ZvPresetSelector filtered(&fresh, -1, -1);
    // The text goes in without a change message, so the model gets its filter by hand on the next
    // line; the two strings must be kept equal.
    filtered.getSearchField().setText("b", false);
    filtered.getPresetsModel().setFilterText("b");
    filtered.getAuditionToggle().setToggleState(true, juce::dontSendNotification);
    const juce::Rectangle<int> left(330, 8, 12, 12), right(1010, 8, 12, 12);
    ZvCallOutBox first(onPreset, left, &sheet.panel, true);
    ZvCallOutBox second(filtered, right, &sheet.panel, true);
    return sheet.write(zvgallery::pageFile(out, "preset_browser", scale), scale);
}

ZvPreferenceTree productPreferences()
{
    ZvPreferenceTree tree;
    tree.addGroup({ "UI Preferences",
                    { ZvPreferenceItem::makeColour("text_color", "Parameter Text Color", 0xffe8e8e8u),
                      ZvPreferenceItem::makeInt("background", "Background Mode", 1, { { "Light", 0 }, { "Dark", 1 }, { "Custom", 2 } }),
                      ZvPreferenceItem::makeColour("base_color", "Background Base Color", 0xff3a4a58u),
                      ZvPreferenceItem::makeFloat("top_brightness", "Top Gradient Brightness", 1.2f, 0.5f, 2.0f),
                      ZvPreferenceItem::makeFloat("bot_brightness", "Bottom Gradient Brightness", 0.8f, 0.5f, 2.0f),
                      ZvPreferenceItem::makeBool("show_bevels", "Show Bevels", true),
                      ZvPreferenceItem::makeInt("knob_type", "Knob Type", 0, { { "Film Strip", 0 }, { "Vector", 1 } }),
                      ZvPreferenceItem::makeBool("show_rings", "Show Knob Rings", false),
                      ZvPreferenceItem::makeFloat("ring_width", "Rings Width", 2.0f, 1.0f, 6.0f) } });
    return tree;
}

// Only the preference operations answer; the page asks for nothing else.
class PrefsOnlyEditor : public NullPlugInUI
{
public:
    ZvPreferenceTree tree = productPreferences();
    ZvPreferenceTree* GetPreferencesPage() override { return &tree; }
};

// One object plays the parent component, the page's owner and its colour source. ui starts null,
// so preferencesPage() sets it, with the page size, before it builds the page.
class LogoViewStandIn : public juce::Component, public IZvPrefsPageOwner, public ZvColorSource
{
public:
    IZvPlugInUI* ui = nullptr;
    // The call-out's page: 500 wide, the editor's height less the tab row.
    juce::Point<int> pageSize{ 500, 300 };
    juce::Point<int> getPageSize() override { return pageSize; }
    IZvPlugInUI* getPlugInUI() override { return ui; }
    ZvColorSource& getPageColorSource() override { return *this; }
    juce::Colour GetBaseColor() override { return juce::Colour(0xff555555); }
    void paint(juce::Graphics& g) override { g.fillAll(GetBaseColor()); }
};

// The page as the product's call-out shows it at a magnification (the product editor is 679 high at 100 %).
bool preferencesPage(const juce::File& out, float scale, int percent)
{
    // Multiplying before dividing keeps the whole-number result right: 679 * 120 / 100 is 814, and
    // less 30 gives 784; at 100 percent it is 649. Dividing first would turn 120 / 100 into 1.
    const int height = 679 * percent / 100 - 30;
    Sheet sheet(540, height + 40);
    PrefsOnlyEditor editor;
    LogoViewStandIn view;
    view.ui = &editor;
    view.pageSize = { 500, height };
    view.setBounds(20, 20, 500, height);
    sheet.panel.addAndMakeVisible(view);
    ZvPluginLogoView_Prefs page(view);
    view.addAndMakeVisible(page);
    // Has to run after the page is on the view and before write(), or the rows would be missing
    // from the picture.
    settle();
    return sheet.write(zvgallery::pageFile(out, "preferences_page_" + juce::String(percent), scale), scale);
}
} // namespace

bool presetGallery(const juce::File& out)
{
    const juce::File settings = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("zv_gallery_settings", {});
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // Copied because the pointer from getenv() may not survive the setenv() below.
    const std::string kept = previous != nullptr ? previous : "";
    setenv("XDG_CONFIG_HOME", settings.getFullPathName().toRawUTF8(), 1);
    bool ok = true;
    {
        PresetTree tree;
        // Within one scale the first page that fails skips the rest, but ok stands last in the
        // chain, so a failure at scale 1 does not keep scale 2 from being drawn and is still
        // returned.
        for (float scale : { 1.0f, 2.0f })
            ok = browserPage(out, scale, tree) && preferencesPage(out, scale, 100) && preferencesPage(out, scale, 120)
                 && ok;
    }
    // Comes after the block has destroyed the tree, and before the variable is put back and the
    // folder deleted.
    releaseSettingsFiles();
    // An unset variable and an empty one are different states, so previous is tested for null
    // alone and the text comes from the copy.
    if (previous != nullptr)
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    settings.deleteRecursively();
    return ok;
}
