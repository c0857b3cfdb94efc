#pragma once

// A product plug-in (one or two outputs) with its editor attached as the shell's editor host attaches it, over
// a throw-away settings home and the generated resource images.

#include "tests/editor/EditorTestSupport.h"
#include "tests/support/TestSupport.h"

#include "editor/product/ZvGroltUI.h"

#include "presets/ZvPreferenceTree.h"
#include "presets/ZvSettingsFiles.h"
#include "widgets/resources/ZvResources.h"

#include <gtest/gtest.h>

#include <memory>

namespace grolteditortest
{
class GroltEditorFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        releaseSettingsFiles();
        config = std::make_unique<zvtest::ScopedEnv>("XDG_CONFIG_HOME", home.path().c_str());
        setResourceFolderOverride(juce::File(ZV_TEST_RESOURCE_DIR));
    }
    void TearDown() override
    {
        ui.reset();
        rig.reset();
        releaseSettingsFiles();
        config.reset();
        setResourceFolderOverride({});
    }

    // What the editor host does: host, Initialize, every preference of a copy of the page applied.
    ZvGroltUI& open(int channels)
    {
        rig = std::make_unique<zveditortest::PlugInRig>(channels);
        ui = std::make_unique<ZvGroltUI>(rig->plugIn, &rig->environment);
        ui->SetHost(&host);
        EXPECT_TRUE(ui->Initialize());
        if (auto* page = ui->GetPreferencesPage())
        {
            const ZvPreferenceTree copy = *page;
            for (const auto& group : copy.getGroups())
                for (const auto& item : group.items)
                    ui->ApplyPreference(item.key);
        }
        ui->RefreshAllParameters();
        return *ui;
    }
    // Closes the editor (its settings written) and opens a new one over the same settings.
    ZvGroltUI& reopen(int channels)
    {
        ui.reset();
        return open(channels);
    }

    static ZvSettingsFile& settings() { return *getShellSettings(); }
    static void store(const char* key, const char* value) { settings().setValue(key, value); }
    static juce::String stored(const char* key) { return settings().getValue(key); }

    zvtest::TempFolder home;
    std::unique_ptr<zvtest::ScopedEnv> config;
    zveditortest::RecordingHost host;
    std::unique_ptr<zveditortest::PlugInRig> rig;
    std::unique_ptr<ZvGroltUI> ui;
};
} // namespace grolteditortest
