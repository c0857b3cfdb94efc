// "Reveal Plug In File..." tells the user when no file manager can be shown: xdg-open missing from PATH, or
// ending with an error; a file manager that opens leaves the page as it was.
#include "tests/editor/header/LogoViewTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"

#include "editor/logo/ZvPluginLogoView.h"
#include "editor/logo/ZvPluginLogoView_About.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace revealtest
{
// The page watches xdg-open on a timer: messages are run until `done` holds.
template <typename F> bool runUntil(F done) { return headertest::pumpUntil(done); }

TEST(ZvPluginLogoViewReveal, AFileManagerThatCannotOpenIsReportedOnThePage)
{
    juce::ScopedJuceInitialiser_GUI gui;
    zvtest::TempFolder temp;
    zvtest::ScopedEnv dataHome("XDG_DATA_HOME", (temp.path() / "data").c_str());
    const struct
    {
        const char* name;
        const char* script; // null: no xdg-open on PATH
        bool reported;
    } cases[] = {
        { "missing", nullptr, true },
        { "failing", "exit 3", true },
        { "working", "exit 0", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto bin = temp.path() / c.name;
        const auto marker = temp.path() / (std::string(c.name) + ".ran");
        std::filesystem::create_directories(bin);
        if (c.script != nullptr)
        {
            std::ofstream(bin / "xdg-open") << "#!/bin/sh\n: > '" << marker.string() << "'\n" << c.script << "\n";
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        }
        zvtest::ScopedEnv path("PATH", bin.c_str());
        logotest::Window w;
        w.view.header.getLogoButton().mouseDown(zvwidgettest::mouseAt(w.view.header.getLogoButton(), { 4, 4 }));
        auto* view = dynamic_cast<ZvPluginLogoView*>(w.view.header.getLogoView());
        ASSERT_NE(view, nullptr);
        view->showPage("About");
        auto* about = dynamic_cast<ZvPluginLogoView_About*>(view->getCurrentPage());
        ASSERT_NE(about, nullptr);
        EXPECT_FALSE(about->getRevealProblem().isVisible());

        about->getRevealButton().triggerClick();
        if (c.reported)
            EXPECT_TRUE(runUntil([&] { return about->getRevealProblem().isVisible(); }))
                << "nothing told the user";
        else
        {
            EXPECT_TRUE(runUntil([&] { return std::filesystem::exists(marker) && !about->isRevealRunning(); }))
                << "xdg-open never ran to its end";
            EXPECT_FALSE(about->getRevealProblem().isVisible());
        }
        EXPECT_FALSE(about->getRevealProblem().getText().isEmpty());
    }
}
}
