// A module whose editor needs its image folder while the folder is missing (a VST2 module copied without
// <name>.resources beside it) tells the user so along the editor's lower edge; with the folder there, no
// folder named, or a module whose editor needs none, nothing shows. A damaged or missing image of the folder
// is named there too.
#include "core/framework/ZvModuleResources.h"
#include "shells/gui/ZvShell_ViewComponent.h"
#include "tests/core/product/GroltPlugInRig.h"
#include "tests/shells/gui/ShellGuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "widgets/resources/ZvResources.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
struct ResourceFolderScope
{
    explicit ResourceFolderScope(const std::string& folder, bool required = true)
    {
        setResourceFolderForTesting(folder.c_str());
        ZvMissingResourcesNotice::setResourcesRequired(required);
    }
    ~ResourceFolderScope()
    {
        setResourceFolderForTesting(nullptr);
        ZvMissingResourcesNotice::setResourcesRequired(false);
    }
};

// An image folder holding every shipped image.
void fillWithTheShippedImages(const std::filesystem::path& place)
{
    std::filesystem::create_directories(place);
    for (const auto& entry : std::filesystem::directory_iterator(ZV_TEST_RESOURCE_DIR))
        std::filesystem::copy(entry.path(), place / entry.path().filename());
}

// The view's notice, checked to show along its lower edge with a text that holds `named`; null when none shows.
ZvMissingResourcesNotice* noticeAlongTheLowerEdge(ZvShell_ViewComponent& view, const char* named)
{
    ZvMissingResourcesNotice* notice = view.getMissingResourcesNotice();
    if (notice == nullptr)
    {
        ADD_FAILURE() << "no notice naming " << named;
        return nullptr;
    }
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->getText().contains(named)) << notice->getText();
    EXPECT_EQ(notice->getBounds(), juce::Rectangle<int>(0, view.getHeight() - ZvMissingResourcesNotice::kHeight,
                                                        view.getWidth(), ZvMissingResourcesNotice::kHeight));
    return notice;
}
}

TEST(ShellViewResources, AMissingImageFolderIsNamedAlongTheLowerEdgeAndOnlyThen)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    shellgui::TestEditorScope editors;
    grolttest::PlugInRig rig{2};
    zvtest::TempFolder folder;
    const std::string missing = (folder.path() / "ZvGrolt_v4_VST2.resources").string();
    {
        ResourceFolderScope scope(missing);
        shellgui::RecordingGlue glue;
        glue.plugIn = rig.plugIn;
        ZvShell_ViewComponent* view = glue.createViewComponent();
        ZvMissingResourcesNotice* notice = noticeAlongTheLowerEdge(*view, "ZvGrolt_v4_VST2.resources");
        ASSERT_NE(notice, nullptr);
        // It stays on the lower edge when the editor changes its size, above the editor.
        view->setUIBounds({0, 0, 500, 300});
        EXPECT_EQ(notice->getBottom(), view->getHeight());
        EXPECT_EQ(notice->getWidth(), view->getWidth());
        EXPECT_EQ(view->getIndexOfChildComponent(notice), view->getNumChildComponents() - 1);
    }
    struct Case
    {
        const char* name;
        std::string folder;
        bool required;
    };
    const auto whole = folder.path() / "whole";
    fillWithTheShippedImages(whole);
    for (const Case& c : {Case{"the folder is there", whole.string(), true},
                          Case{"no folder named", std::string(), true}, Case{"no folder needed", missing, false}})
    {
        SCOPED_TRACE(c.name);
        ResourceFolderScope scope(c.folder, c.required);
        shellgui::RecordingGlue glue;
        glue.plugIn = rig.plugIn;
        EXPECT_EQ(glue.createViewComponent()->getMissingResourcesNotice(), nullptr);
    }
}

TEST(ShellViewResources, ADamagedOrMissingImageOfTheFolderIsNamedAlongTheLowerEdge)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    shellgui::TestEditorScope editors;
    grolttest::PlugInRig rig{2};
    zvtest::TempFolder folder;
    struct Case
    {
        const char* place;
        const char* named;
    };
    struct Image
    {
        const char* what;
        void (*make)(const std::filesystem::path& file);
    };
    const Image images[] = {
        // The first bytes of a PNG, the rest cut off.
        {"cut", [](const std::filesystem::path& file) {
             juce::File(juce::String(file.string())).replaceWithData("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
         }},
        {"deleted", [](const std::filesystem::path&) {}},
        {"a link to nothing", [](const std::filesystem::path& file) { std::filesystem::create_symlink("gone.png", file); }},
    };
    for (const Case& c : {Case{"ZvGrolt_v4.vst3/Contents/Resources", "Contents/Resources"},
                          Case{"ZvGrolt_v4_VST2.resources", "ZvGrolt_v4_VST2.resources"}})
        for (const Image& image : images)
        {
            SCOPED_TRACE(std::string(c.place) + ", " + image.what);
            const auto place = folder.path() / image.what / c.place;
            fillWithTheShippedImages(place);
            const auto file = place / (std::string(image.what) + ".png");
            image.make(file);
            // A module that does not need its folder says so too.
            ResourceFolderScope scope(place.string(), false);
            {
                shellgui::RecordingGlue glue;
                glue.plugIn = rig.plugIn;
                EXPECT_EQ(glue.createViewComponent()->getMissingResourcesNotice(), nullptr);
            }
            EXPECT_FALSE(loadImageFile(juce::File(juce::String(file.string()))).isValid());
            shellgui::RecordingGlue glue;
            glue.plugIn = rig.plugIn;
            if (ZvMissingResourcesNotice* notice = noticeAlongTheLowerEdge(*glue.createViewComponent(), c.named))
            {
                EXPECT_TRUE(notice->getText().startsWith("Images missing or damaged")) << notice->getText();
            }
        }
}
