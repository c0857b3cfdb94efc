// What a shipped module sets up when it loads: the fonts made ahead for its editors come again after a
// plug-in made and released at once (a host's scan) took the toolkit's helpers, the font list among them,
// with it.
#include "shells/common/ZvModuleMessageThread.h"
#include "widgets/text/ZvFontWarmUp.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using Zv::ZvModuleMessageThread;

TEST(ProductEditorInstall, AWarmUpEndedWithTheToolkitsHelpersRunsAgainForTheNextPlugIn)
{
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    // The scan's plug-in: its warm-up starts, and the plug-in goes at once with the module's last user.
    ZvModuleMessageThread::acquire();
    ZvFontWarmUp::start();
    ZvModuleMessageThread::release();
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr) << "the toolkit's helpers stayed";
    EXPECT_LT(ZvFontWarmUp::glyphsLoaded(), 100);

    // The plug-in the host then makes for use.
    ZvModuleMessageThread::acquire();
    ZvFontWarmUp::start();
    ASSERT_TRUE(ZvFontWarmUp::waitUntilWarm(60000)) << "the warm-up did not end within 60 s";
    EXPECT_GT(ZvFontWarmUp::glyphsLoaded(), 100) << "the fonts were not made ahead for the plug-in in use";
    ZvModuleMessageThread::release();
    ZvModuleMessageThread::shutdown();
}
