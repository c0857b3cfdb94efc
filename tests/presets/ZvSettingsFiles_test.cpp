#include "core/framework/ZvModuleConstants.h"
#include "presets/ZvPreferenceTree.h"
#include "presets/ZvSettingsFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace
{
std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

ZvPreferenceTree makeTree()
{
    ZvPreferenceTree tree;
    tree.addGroup({ "UI Preferences",
                    { ZvPreferenceItem::makeColour("text_color", "Parameter Text Color", 0xFFFFFFFFu),
                      ZvPreferenceItem::makeInt("background", "Background Mode", 1, { { "Flat", 0 }, { "Gradient", 1 } }),
                      ZvPreferenceItem::makeFloat("top_brightness", "Top Gradient Brightness", 0.5f, 0.0f, 1.0f),
                      ZvPreferenceItem::makeBool("show_bevels", "Show Bevels", true) } });
    return tree;
}

struct SettingsFolder : ::testing::Test
{
    zvtest::TempFolder temp;
    fs::path path = temp.path() / "Zv Plugin Preferences/ZvShell.settings";
};
}

TEST_F(SettingsFolder, ColoursAndKeysRoundTripInTheirTextForms)
{
    ZvSettingsFile file(path, 0);
    auto& props = file.properties();
    const struct
    {
        std::uint32_t colour;
        const char* text;
    } saved[] = { { 0xFFFFFFFFu, "#ffffffff" }, { 0x0A000000u, "#a000000" }, { 0x80FF0000u, "#80ff0000" } };
    for (const auto& c : saved)
    {
        ZvPreferenceTree tree = makeTree();
        tree.find("text_color")->value.colour = c.colour;
        savePreferences("ZVGRT", tree, &props);
        EXPECT_EQ(props.getValue("ZVGRT_text_color").toStdString(), c.text);
        ZvPreferenceTree back = makeTree();
        back.find("text_color")->value.colour = 0;
        loadPreferences("ZVGRT", back, &props);
        EXPECT_EQ(back.find("text_color")->value.colour, c.colour);
    }
    const struct
    {
        const char* text;
        std::uint32_t colour;
    } stored[] = { { "255", 0xFFu }, { "#80ff0000", 0x80FF0000u }, { "#12 34-56:78", 0x12345678u },
                   { "#123456789", 0x23456789u }, { "4294967296", 0u }, { "8589934847", 0xFFu }, { "-1", 0xFFFFFFFFu } };
    for (const auto& s : stored)
    {
        props.setValue("ZVGRT_text_color", s.text);
        ZvPreferenceTree tree = makeTree();
        loadPreferences("ZVGRT", tree, &props);
        EXPECT_EQ(tree.find("text_color")->value.colour, s.colour) << s.text;
    }
    EXPECT_TRUE(file.saveIfNeeded());
    EXPECT_NE(readText(path).find("ZVGRT_show_bevels"), std::string::npos);
}

TEST_F(SettingsFolder, MissingKeysKeepFactoryValuesAndStoredOnesReplaceThem)
{
    ZvSettingsFile file(path, 0);
    auto& props = file.properties();
    props.setValue("ZVGRT_show_bevels", false);
    props.setValue("ZVGRT_top_brightness", 0.75);
    ZvPreferenceTree tree = makeTree();
    loadPreferences("ZVGRT", tree, &props);
    EXPECT_FALSE(tree.find("show_bevels")->value.b);
    EXPECT_FLOAT_EQ(tree.find("top_brightness")->value.f, 0.75f);
    EXPECT_EQ(tree.find("background")->value.i, 1);
    EXPECT_EQ(tree.find("text_color")->value.colour, 0xFFFFFFFFu);
    EXPECT_TRUE(tree.find("show_bevels")->differsFromDefault());
    EXPECT_FALSE(tree.find("background")->differsFromDefault());

    // A copy has its own index; resetting it leaves the original alone.
    ZvPreferenceTree copy = tree;
    copy.find("show_bevels")->resetToDefault();
    EXPECT_TRUE(copy.find("show_bevels")->value.b);
    EXPECT_FALSE(tree.find("show_bevels")->value.b);
    EXPECT_EQ(copy.find("nothing"), nullptr);
}

TEST_F(SettingsFolder, DamagedFileIsKeptAsideAndDefaultsUsed)
{
    fs::create_directories(path.parent_path());
    {
        std::ofstream(path) << "<PROPERTIES><VALUE name=\"x\" val=\"1\"";
    }
    const std::string damaged = readText(path);
    {
        ZvSettingsFile file(path, 0);
        EXPECT_FALSE(file.properties().containsKey("x"));
        EXPECT_EQ(readText(path.string() + ".bad"), damaged);
        file.properties().setValue("fresh", 7);
    }
    ZvSettingsFile again(path, 0);
    EXPECT_EQ(again.properties().getIntValue("fresh"), 7);
    EXPECT_EQ(readText(path.string() + ".bad"), damaged);
}

TEST(SettingsFiles, LiveInTheXdgConfigFolderAndAreSavedWhenTheLastPlugInGoes)
{
    zvtest::TempFolder config;
    zvtest::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
    releaseSettingsFiles();
    getAppPreferences()->setValue("global_color_picker", 5);
    EXPECT_EQ(getGlobalColorPicker(), 0);
    getAppPreferences()->setValue("global_color_picker", -1);
    EXPECT_EQ(getGlobalColorPicker(), 0);
    getAppPreferences()->setValue("global_color_picker", 2);
    EXPECT_EQ(getGlobalColorPicker(), 2);
    setAutoApplySelectedPreset(true);
    getShellSettings()->setValue("GROLT_SML", 150);
    EXPECT_TRUE(getPluginsSettingBool("useLayer", true));
    EXPECT_FALSE(getPluginsSettingBool("useAsync", false));
    getPluginsSettings()->setValue("useAsync", true);

    // Nothing is written before the deferred save ...
    const fs::path app = config.path() / "VekConsole3d/VekConsole3d.prefs";
    const fs::path shell = config.path() / "Zv Plugin Preferences/ZvShell.settings";
    const fs::path plugins = config.path() / "Zv Plugin Preferences/ZvPlugins.settings";
    EXPECT_FALSE(fs::exists(shell));
    // ... but the last plug-in going writes every pending change.
    notePlugInCreated();
    notePlugInDestroyed();
    EXPECT_NE(readText(app).find("auto_apply_selected_preset"), std::string::npos);
    EXPECT_NE(readText(shell).find("GROLT_SML"), std::string::npos);
    EXPECT_NE(readText(plugins).find("useAsync"), std::string::npos);

    // Module exit saves and closes; the next use reads the file back.
    getShellSettings()->setValue("GROLT_SML", 90);
    releaseModuleObjects();
    EXPECT_NE(readText(shell).find("\"90\""), std::string::npos);
    EXPECT_EQ(getShellSettings()->getIntValue("GROLT_SML"), 90);
    EXPECT_TRUE(getAutoApplySelectedPreset());
    releaseSettingsFiles();
}
