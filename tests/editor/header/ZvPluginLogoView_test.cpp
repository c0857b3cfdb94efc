/*
 * Checks the panel that opens from the header's logo: its tabs, placement and pages, and what its
 * links and reveal button start. A Window supplies plug-in, editor and header, an AnsweringServer
 * supplies the update reply, and open() presses the logo to get the panel. The order matters: the
 * server must exist before the Window, whose header starts the request, and deliver() must run
 * before open() for the reply to show in the tabs. Button clicks arrive as messages and need
 * pumping, while showPage() and mouseDown() act at once.
 */
#include "tests/editor/header/LogoViewTestSupport.h"
#include "tests/support/OwnFactoryFolders.h"
#include "tests/widgets/WidgetTestSupport.h"

#include "editor/logo/ZvPlugInBundleFolder.h"
#include "editor/logo/ZvPluginLogoView.h"
#include "editor/logo/ZvPluginLogoView_About.h"
#include "editor/logo/ZvPluginLogoView_Links.h"
#include "editor/prefs/ZvPluginLogoView_Prefs.h"
#include "editor/update/ZvLinkLauncher.h"
#include "editor/update/ZvPluginCheckForUpdateService.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using logotest::Window;

namespace
{
// Points the user and factory data folders into a temporary folder before a test body builds its
// plug-in. Members are initialised in declaration order, so temp has to stay ahead of user, and
// user ahead of dataHome.
class LogoViewTest : public ::testing::Test
{
protected:
    LogoViewTest()
        : user(temp.path() / "data"), dataHome("XDG_DATA_HOME", user.c_str()),
          dataDirs("XDG_DATA_DIRS", (temp.path() / "factory").c_str())
    {
        zvtest::makeOwnFactoryFolders(temp.path() / "factory");
    }
    // The opener is static and the links test gives it a lambda that refers to a local vector, so
    // it must not outlive the test.
    ~LogoViewTest() override { ZvLinkLauncher::setOpenerForTests({}); }
    // Presses the logo directly, without the message loop. The press toggles: with the panel
    // already open it closes it, and the result is null.
    static ZvPluginLogoView* open(Window& w)
    {
        w.view.header.getLogoButton().mouseDown(zvwidgettest::mouseAt(w.view.header.getLogoButton(), { 4, 4 }));
        return dynamic_cast<ZvPluginLogoView*>(w.view.header.getLogoView());
    }
    static juce::StringArray tabs(ZvPluginLogoView& v)
    {
        juce::StringArray names;
        for (int i = 0; i < v.getNumTabs(); ++i)
            names.add(v.getTab(i).getButtonText());
        return names;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    zvtest::TempFolder temp;
    fs::path user;
    zvtest::ScopedEnv dataHome, dataDirs;
};

TEST_F(LogoViewTest, TabsFollowThePreferencesAndTheUpdateAnswer)
{
    struct Case
    {
        const char* name;
        bool preferences;
        const char* answer; // empty: no request, no answer
        juce::StringArray tabs;
    };
    const Case cases[] = {
        { "no preferences, no answer", false, "", { "About" } },
        { "preferences, no answer", true, "", { "Preferences", "About" } },
        { "no update, no addresses", true, R"({"updateAvailable": false})", { "Preferences", "About" } },
        { "everything", true,
          R"({"updateAvailable": true, "updateVersion": "4.1", "updateURL": "https://x.example/u",
              "updateReleaseNotesURL": "https://x.example/n", "currentReleaseNotesURL": "https://x.example/c",
              "tipsAndTricksURL": "https://x.example/t"})",
          { "Preferences", "About", "Update", "Current Release Notes", "Tips" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made before the Window, because attaching the header there is what starts the request to
        // the endpoint set here.
        logotest::AnsweringServer server(temp.path() / c.name, c.answer);
        Window w;
        w.editor.hasPreferences = c.preferences;
        // With an empty reply no request is made, and deliver() would fail when it asks for an
        // answer.
        if (*c.answer != 0)
            logotest::AnsweringServer::deliver();
        ZvPluginLogoView* v = open(w);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(tabs(*v), c.tabs);
        // The first tab is shown, and each tab makes its page.
        EXPECT_EQ(v->getCurrentPageName(), c.tabs[0]);
        EXPECT_TRUE(v->getTab(0).getToggleState());
        if (c.preferences)
        {
            EXPECT_NE(dynamic_cast<ZvPluginLogoView_Prefs*>(v->getCurrentPage()), nullptr);
        }
        // Runs from the last tab to the first. The first page is already showing, so starting with
        // it would prove nothing; this way, with several tabs, each click has to change the page.
        for (int i = c.tabs.size() - 1; i >= 0; --i)
        {
            v->getTab(i).triggerClick();
            EXPECT_TRUE(headertest::pumpUntil([&] { return v->getCurrentPageName() == c.tabs[i]; })) << c.tabs[i];
            EXPECT_NE(v->getCurrentPage(), nullptr) << c.tabs[i];
        }
    }
}

TEST_F(LogoViewTest, OpensBesideTheEditorWithItsTabsAndCloseButtonInPlace)
{
    Window w;
    ZvPluginLogoView* v = open(w);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getParentComponent(), &w.view);
    EXPECT_EQ(w.view.getIndexOfChildComponent(v), w.view.getNumChildComponents() - 1);
    EXPECT_EQ(v->getY(), 80);
    EXPECT_EQ(v->getWidth(), 500);
    // Ten less than the panel's width: the editor moves right by 490, not by the full 500.
    EXPECT_EQ(v->getEditorInset(), 490);
    // The header moved the editor right by the inset and the view widened.
    EXPECT_EQ(w.view.inset, 490);
    EXPECT_EQ(w.view.holder.getX(), 490);
    EXPECT_EQ(v->getPageSize(), juce::Point<int>(500, 400 - 28));
    // x is 464, so the button ends at 484 and leaves 16 to the panel's right edge; 4 above and
    // below its 20 centre it in the 28 high tab strip.
    EXPECT_EQ(v->getCloseButton().getBounds(), juce::Rectangle<int>(500 - 20 - 16, 4, 20, 20));

    // Tabs start one pixel outside the panel and overlap by two: a first tab 60 wide at -1 would
    // put the next at -1 + 60 - 2 = 57.
    int x = -1;
    for (int i = 0; i < v->getNumTabs(); ++i)
    {
        const auto b = v->getTab(i).getBounds();
        EXPECT_EQ(b.getX(), x);
        EXPECT_EQ(b.getY(), 0);
        EXPECT_EQ(b.getHeight(), 28);
        EXPECT_GE(b.getWidth(), 28);
        x += b.getWidth() - 2;
    }
    // The page leaves the right inset free.
    EXPECT_EQ(v->getCurrentPage()->getBounds(), juce::Rectangle<int>(0, 28, 500 - 8, v->getHeight() - 28));

    // The close button closes through the header: the inset goes back to 0.
    v->getCloseButton().triggerClick();
    EXPECT_TRUE(headertest::pumpUntil([&] { return w.view.header.getLogoView() == nullptr; }));
    EXPECT_EQ(w.view.inset, 0);

    // A second press of the logo closes what the first opened.
    ASSERT_NE(open(w), nullptr);
    EXPECT_EQ(open(w), nullptr);
    EXPECT_EQ(w.view.inset, 0);
}

TEST_F(LogoViewTest, AnEditorOutsideAShellViewOpensNothing)
{
    grolttest::PlugInRig rig(2);
    logotest::ComponentEditor editor(rig.plugIn);
    ZvShellPlugInViewHeader header;
    header.setBounds(0, 0, 600, 80);
    header.setPlugInUI(&editor, nullptr, 0);
    EXPECT_EQ(ZvPluginLogoView::findHolder(editor), nullptr);
    header.getLogoButton().mouseDown(zvwidgettest::mouseAt(header.getLogoButton(), { 4, 4 }));
    EXPECT_EQ(header.getLogoView(), nullptr);
    // Window's view detaches its header in its destructor; without a view it is done by hand,
    // while the editor still exists.
    header.setPlugInUI(nullptr, nullptr, -1);
}

TEST_F(LogoViewTest, AMagnifiedEditorRebuildsTheOpenPageAtItsNewHeight)
{
    Window w;
    ZvPluginLogoView* v = open(w);
    ASSERT_NE(v, nullptr);
    v->getTab(1).triggerClick();
    ASSERT_TRUE(headertest::pumpUntil([&] { return v->getCurrentPageName() == "About"; }));
    // Looks the page up anew at each call, since the resize may replace it and leave an earlier
    // pointer dangling; -1 means another page is showing.
    auto viewportHeight = [&] {
        auto* about = dynamic_cast<ZvPluginLogoView_About*>(v->getCurrentPage());
        return about != nullptr ? about->getViewport().getHeight() : -1;
    };
    EXPECT_EQ(viewportHeight(), 400 - 28);

    w.editor.setSize(1116, 480);
    // The view does not follow its editor's size by itself, so layout() has to be called after
    // setSize(). No messages are run afterwards: the page must have its new height, 480 - 28 =
    // 452, when layout() returns.
    w.view.layout();
    EXPECT_EQ(v->getCurrentPageName(), "About");
    EXPECT_TRUE(v->getTab(1).getToggleState());
    EXPECT_FALSE(v->getTab(0).getToggleState());
    EXPECT_EQ(v->getPageSize(), juce::Point<int>(500, 480 - 28));
    EXPECT_EQ(viewportHeight(), 480 - 28);
    EXPECT_EQ(v->getCurrentPage()->getHeight(), v->getHeight() - 28);
    EXPECT_EQ(v->getWidth(), 500);
}

TEST_F(LogoViewTest, TheAboutPageShowsNameVersionCopyrightAndBuildDate)
{
    Window w;
    // Without preferences About is the first tab, so it is already the current page when the panel
    // opens.
    w.editor.hasPreferences = false;
    ZvPluginLogoView* v = open(w);
    ASSERT_NE(v, nullptr);
    auto* about = dynamic_cast<ZvPluginLogoView_About*>(v->getCurrentPage());
    ASSERT_NE(about, nullptr);
    juce::StringArray lines;
    for (auto* c : about->getContent().getChildren())
        if (dynamic_cast<ZvLabelWidget*>(c) != nullptr)
            lines.add(c->getName());
    const juce::String date = ZvPluginLogoView_About::buildDate();
    juce::StringArray expected;
    expected.add(juce::String::fromUTF8(w.rig.plugIn->getName(0).c_str()));
    // Written out in full, so a new version number has to be entered here too.
    expected.add("v.4.0.2.157");
    expected.add(ZvPluginLogoView_About::copyrightText(date, "Corvane"));
    expected.add("Built: " + date);
    EXPECT_EQ(lines, expected);
    // The logo loaded from the resources, 80 high, centred over the name.
    int images = 0;
    for (auto* c : about->getContent().getChildren())
        if (auto* image = dynamic_cast<ZvImageWidget*>(c); image != nullptr && image->GetImage().isValid())
        {
            ++images;
            EXPECT_EQ(c->getHeight(), 80);
        }
    EXPECT_LE(images, 1);
    // Every line stays inside the page.
    for (auto* c : about->getContent().getChildren())
        EXPECT_LE(c->getBottom(), v->getPageSize().y - 8) << c->getName();
    const auto& reveal = about->getRevealButton();
    EXPECT_EQ(reveal.getHeight(), 24);
    // One pixel of tolerance covers the halving of odd widths in whole numbers.
    EXPECT_NEAR(reveal.getBounds().getCentreX(), about->getContent().getWidth() / 2, 1);
}

TEST(ZvPluginLogoViewAbout, TheCopyrightYearsEndInTheBuildYear)
{
    // The dates have the form of the compiler's __DATE__, which pads a one-digit day with a second
    // space, so the year must be found in both spellings.
    const struct
    {
        const char* date;
        const char* text;
    } cases[] = {
        { "Apr 24 2024", "Copyright \xc2\xa9 2001-2024 Corvane" },
        { "Jan  1 2031", "Copyright \xc2\xa9 2001-2031 Corvane" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZvPluginLogoView_About::copyrightText(c.date, "Corvane"), juce::String::fromUTF8(c.text)) << c.date;
}

TEST(ZvPlugInBundleFolder, ABundleModuleRevealsItsBundleAndABareModuleItself)
{
    // In the first path the outer folder, .vst3, also ends in the bundle suffix, yet the inner
    // ZvGrolt_v4.vst3 is wanted. The paths are handled as text and need not exist on the machine.
    const struct
    {
        const char* module;
        const char* shown;
    } cases[] = {
        { "/home/u/.vst3/ZvGrolt_v4.vst3/Contents/x86_64-linux/ZvGrolt_v4.so", "/home/u/.vst3/ZvGrolt_v4.vst3" },
        { "/usr/lib/vst/ZvGrolt_v4_VST2.so", "/usr/lib/vst/ZvGrolt_v4_VST2.so" },
        { "/home/u/.vst/ZvGrolt_v4_VST2.so", "/home/u/.vst/ZvGrolt_v4_VST2.so" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(bundleFolderOfModule(juce::File(c.module)).getFullPathName(), c.shown) << c.module;
}

TEST_F(LogoViewTest, LinksOpenOnlyThroughTheLauncherAndAnEmptyAddressDoesNothing)
{
    logotest::AnsweringServer server(temp.path() / "server",
                                     R"({"updateAvailable": true, "updateVersion": "4.1", "updateURL": "",
                                         "updateReleaseNotesURL": "https://x.example/notes?v=4.1&os=linux",
                                         "tipsAndTricksURL": "https://x.example/tips"})");
    Window w;
    logotest::AnsweringServer::deliver();
    ZvPluginLogoView* v = open(w);
    ASSERT_NE(v, nullptr);
    std::vector<std::string> opened;
    // Records the address in place of starting a browser and returns true to report success.
    ZvLinkLauncher::setOpenerForTests([&](const std::string& a) { return opened.push_back(a), true; });

    v->showPage("Tips");
    auto* tips = dynamic_cast<ZvPluginLogoView_Links*>(v->getCurrentPage());
    ASSERT_NE(tips, nullptr);
    ASSERT_EQ(tips->getNumLinks(), 1);
    EXPECT_EQ(tips->getLink(0).getName(), "Open Tips and Tricks in Browser...");
    EXPECT_EQ(tips->getLink(0).getBounds(), juce::Rectangle<int>(0, 8, 500 - 8, 22));
    tips->getLink(0).mouseDown(zvwidgettest::mouseAt(tips->getLink(0), { 5, 5 }));

    v->showPage("Update");
    auto* update = dynamic_cast<ZvPluginLogoView_Links*>(v->getCurrentPage());
    ASSERT_NE(update, nullptr);
    // The empty updateURL still gets its link, so there are two; pressing it must simply open
    // nothing.
    ASSERT_EQ(update->getNumLinks(), 2);
    EXPECT_EQ(update->getLink(0).getName(), "Download Update Installer for v.4.1");
    EXPECT_EQ(update->getLink(1).getName(), "Open Release Notes in Browser");
    EXPECT_EQ(update->getLink(1).getY(), 8 + 22 + 8);
    update->getLink(0).mouseDown(zvwidgettest::mouseAt(update->getLink(0), { 5, 5 })); // empty: nothing
    update->getLink(1).mouseDown(zvwidgettest::mouseAt(update->getLink(1), { 5, 5 }));
    EXPECT_EQ(opened, (std::vector<std::string>{ "https://x.example/tips", "https://x.example/notes?v=4.1&os=linux" }));
}

TEST_F(LogoViewTest, LinksAndRevealStartXdgOpenWithOneArgument)
{
    logotest::RecordingXdgOpen xdgOpen(temp.path());
    logotest::AnsweringServer server(temp.path() / "server", R"({"tipsAndTricksURL": "https://x.example/tips?a=1&b=2"})");
    Window w;
    logotest::AnsweringServer::deliver();
    ZvPluginLogoView* v = open(w);
    ASSERT_NE(v, nullptr);
    v->showPage("Tips");
    auto* tips = dynamic_cast<ZvPluginLogoView_Links*>(v->getCurrentPage());
    ASSERT_NE(tips, nullptr);
    tips->getLink(0).mouseDown(zvwidgettest::mouseAt(tips->getLink(0), { 5, 5 }));
    // The leading 1 is the argument count: the address arrives whole, with no shell having split
    // it at the ampersand.
    EXPECT_EQ(xdgOpen.next(), "1\nhttps://x.example/tips?a=1&b=2\n");

    v->showPage("About");
    auto* about = dynamic_cast<ZvPluginLogoView_About*>(v->getCurrentPage());
    ASSERT_NE(about, nullptr);
    bool clicked = false;
    about->getRevealButton().onClick = [&] { clicked = true; };
    about->getRevealButton().triggerClick();
    // The click is a posted message, and next() blocks on the pipe without running messages, so
    // the click has to be delivered first or no run would come.
    ASSERT_TRUE(headertest::pumpUntil([&] { return clicked; }));
    // The test binary is a bare module: its own folder is shown.
    const juce::File self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    EXPECT_EQ(xdgOpen.next(), "1\n" + self.getParentDirectory().getFullPathName().toStdString() + "\n");
}
}
