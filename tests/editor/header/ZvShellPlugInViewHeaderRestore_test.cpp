// A host's restore while the editor is open: the plug-in's notices reach the header through the editor's
// parameter handler, as in a shell, and the readout names what was restored.
#include "tests/editor/header/HeaderTestSupport.h"
#include "tests/support/OwnFactoryFolders.h"

#include "core/framework/VekPlugInEnvironment.h"
#include "editor/ZvPlugInUIParameterHandler.h"
#include "presets/ZvGenericPresetManager.h"

#include <filesystem>

namespace
{
// Passes the plug-in's notices on to the header, as the shell's view does with the editor's.
class ForwardingEditor : public headertest::TestEditor
{
public:
    using TestEditor::TestEditor;
    void ParameterChanged(int index, double value) override
    {
        if (header != nullptr)
            header->parameterChanged(index, value);
    }
    void ParametersChanged(int count, const std::int32_t* indices, const double* values) override
    {
        for (int i = 0; i < count; ++i)
            ParameterChanged(indices[i], values[i]);
    }
};

struct Session
{
    Session() : rig(2), editor(rig.plugIn), handler(rig.plugIn, &editor)
    {
        header.setBounds(0, 0, 600, 80);
        editor.header = &header;
        header.setPlugInUI(&editor, nullptr, 0);
        EXPECT_TRUE(header.getPresetManager()->waitForScan(std::chrono::seconds(60)));
        rig.environment.addListener(&handler);
    }
    ~Session()
    {
        rig.environment.removeListener(&handler);
        header.setPlugInUI(nullptr, nullptr, -1);
    }
    void set(const char (&id)[5], double value)
    {
        rig.plugIn->setParameterValue(rig.plugIn->getParameterIndex(fourCC(id)), value);
    }

    grolttest::PlugInRig rig;
    ForwardingEditor editor;
    ZvPlugInUIParameterHandler handler;
    ZvShellPlugInViewHeader header;
};
}

TEST(HeaderRestore, AHostRestoreShowsTheSavedPresetAndTheStepsFollowIt)
{
    juce::ScopedJuceInitialiser_GUI gui;
    zvtest::TempFolder temp;
    zvtest::ScopedEnv dataHome("XDG_DATA_HOME", (temp.path() / "data").c_str());
    zvtest::ScopedEnv dataDirs("XDG_DATA_DIRS", (temp.path() / "factory").c_str());
    zvtest::makeOwnFactoryFolders(temp.path() / "factory");

    Session s;
    for (const auto& [name, value] : std::vector<std::pair<const char*, double>>{{"Bright", 300}, {"Deep Sub", 21}})
    {
        s.set("afre", value);
        s.header.saveParametersAs(name, 0x20000);
    }
    ZvGenericPresetManager& presets = *s.header.getPresetManager();
    ASSERT_EQ(presets.getNumPresets(), 2);
    ASSERT_EQ(s.header.getPresetReadout().getName(), "Deep Sub");
    const ZvGenericPreset saved = s.rig.plugIn->getCurrentPreset(1);
    const int deepSub = presets.getPresetListIndex(s.header.getCurrentLocator());

    // A fresh instance's state first, then the session saved with Deep Sub current.
    s.rig.plugIn->applyHostState(s.rig.plugIn->getDefaultPreset());
    EXPECT_EQ(s.header.getPresetReadout().getName(), "Factory Default");
    ASSERT_TRUE(s.rig.plugIn->applyHostState(saved));
    EXPECT_EQ(s.header.getPresetReadout().getName(), "Deep Sub");
    EXPECT_FALSE(s.header.getPresetReadout().IsModified());
    EXPECT_EQ(presets.getPresetListIndex(s.header.getCurrentLocator()), deepSub);

    // A restore over an edited state shows the restored one as it is, unedited.
    s.set("afre", 123);
    ASSERT_TRUE(s.header.getPresetReadout().IsModified());
    ASSERT_TRUE(s.rig.plugIn->applyHostState(saved));
    EXPECT_FALSE(s.header.getPresetReadout().IsModified());

    // The steps go on from the restored preset.
    s.header.stepPreset(1);
    EXPECT_EQ(presets.getPresetListIndex(s.header.getCurrentLocator()), (deepSub + 1) % 2);
    EXPECT_EQ(s.header.getPresetReadout().getName(), "Bright");
}
