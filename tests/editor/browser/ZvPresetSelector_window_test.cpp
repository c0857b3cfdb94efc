/*
 * Drives the preset browser box in a desktop window with synthetic keys and clicks, and judges it
 * by a journal of what reached the header. SetUp fills a fake server and puts a header on a
 * window; show() opens the box for that header and keeps a weak pointer in opened. Closing has two
 * stages: the box stops showing, which boxOpen() reports, and it is deleted later from the message
 * loop, so tests pump until opened is null.
 */
#include "editor/browser/ZvPresetSelector.h"

#include "presets/ZvSettingsFiles.h"
#include "tests/editor/browser/PresetBrowserTestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "tests/widgets/dialogs/DialogTestSupport.h"

#include "widgets/dialogs/ZvCallOutBox.h"
#include "widgets/dialogs/ZvForegroundCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace browsertest;
using namespace zvdialogtest;

namespace
{
// Runs the message loop until the condition holds, at most 20 s: focus and window events come from the X server
// whenever it sends them.
template <typename F> bool pumpUntil(F&& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before a message is taken, so one that already holds returns at
    // once. It is asked again after the loop and must therefore change nothing.
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::yield();
    return condition();
}

// The header's browser button: no parent, the box at the screen, pointing at a point of the header.
class BrowserWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        // Answers true for any component, so the outcome does not hang on which window the desktop
        // has in front.
        ZvForegroundCheck::setPredicate([](juce::Component*) { return true; });
        setAutoApplySelectedPreset(false);
        server.categories = { { "\tBass", { "Deep Bass", "BASSLINE" } }, { "\tDrums", { "Kick" } } };
        server.factoryCount = 2;
        header = std::make_unique<ComponentTarget>(&server, journal);
        header->current = SettingLocator::fromUID(0x8000000000000099ull); // a preset the server does not know
        header->setBounds(0, 0, 640, 30);
        window.addAndMakeVisible(*header);
    }
    void TearDown() override
    {
        // Modal components left over from a test are ended while the header and window still
        // exist, and pump() then lets their closing messages run.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState(0);
        pump();
        ZvForegroundCheck::setPredicate({});
    }
    ZvPresetSelector& show()
    {
        const auto point = header->localPointToGlobal(juce::Point<int>(300, 20));
        // The empty rectangle at header point (300, 20) grows to 16 by 8 and is then set to 17 by
        // 9, so it spans x 292 to 309 and y 16 to 25 around that point.
        auto& dialog = showPresetSelector(header.get(), juce::Rectangle<int>(point, point).expanded(8, 4).withWidth(17).withHeight(9), nullptr);
        opened = &dialog;
        EXPECT_TRUE(pumpUntil([&] { return dialog.isShowing() && dialog.getSearchField().hasKeyboardFocus(false); }));
        return dialog;
    }
    bool boxOpen() { return opened != nullptr && opened->isShowing(); }
    void press(const juce::KeyPress& key)
    {
        ASSERT_NE(opened.getComponent(), nullptr);
        opened->getPeer()->handleKeyPress(key);
        pump();
    }
    void type(const std::string& text)
    {
        for (char c : text)
            press(juce::KeyPress(c, juce::ModifierKeys(), c));
    }
    // A click on the named preset row, through the box's window.
    void clickRow(const std::string& name)
    {
        const auto& rows = opened->getPresetsModel().getRows();
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.text == name; });
        ASSERT_NE(found, rows.end());
        auto& list = opened->getPresetList();
        const auto rowArea = list.getRowPosition(static_cast<int>(found - rows.begin()), true);
        auto* top = opened->getTopLevelComponent();
        clickAt(*top, top->getLocalPoint(&list, rowArea.getCentre()).toFloat());
    }

    // The header is declared after window, server and journal, so it is destroyed before them,
    // while what it refers to still exists.
    TopWindow window;
    FakeServer server;
    std::vector<std::string> journal;
    std::unique_ptr<ComponentTarget> header;
    juce::Component::SafePointer<ZvPresetSelector> opened;
};

TEST_F(BrowserWindow, TypingFiltersAndReturnAppliesTheClickedPreset)
{
    auto& dialog = show();
    EXPECT_EQ(dialog.getWidth(), 628);
    EXPECT_EQ(dialog.getHeight(), 400);
    type("bass");
    EXPECT_EQ(dialog.getSearchField().getText(), "bass");
    ASSERT_EQ(dialog.getPresetsModel().getRows().size(), 2u);
    clickRow("Deep Bass");
    EXPECT_EQ(journal, std::vector<std::string>{ "capture 1" });
    press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(journal, (std::vector<std::string>{ "capture 1", "apply 0:0" }));
    EXPECT_TRUE(pumpUntil([&] { return opened == nullptr; }));
}

TEST_F(BrowserWindow, EscapeAndControlFullStopCancelAnAudition)
{
    setAutoApplySelectedPreset(true);
    show();
    clickRow("Kick");
    press(juce::KeyPress(juce::KeyPress::escapeKey));
    // The second apply is the header's own preset from SetUp: the upper half of 0x8000000000000099
    // is -2147483648 as a signed 32-bit number, and the lower half, 0x99, is 153.
    EXPECT_EQ(journal, (std::vector<std::string>{ "capture 1", "apply 1:0", "apply -2147483648:153", "restore 1" }));
    EXPECT_TRUE(pumpUntil([&] { return opened == nullptr; }));

    journal.clear();
    auto& dialog = show();
    clickRow("BASSLINE");
    press(juce::KeyPress('.', juce::ModifierKeys::ctrlModifier, '.'));
    EXPECT_FALSE(boxOpen());
    // The box may already be deleted here, so the weak pointer is asked before the reference is
    // used.
    EXPECT_TRUE(opened == nullptr || dialog.getSearchField().isEmpty());
    EXPECT_EQ(journal, (std::vector<std::string>{ "capture 2", "apply 0:1", "apply -2147483648:153", "restore 2" }));
}

TEST_F(BrowserWindow, ReturnWithNothingChosenLeavesTheBrowserOpenAndThePlugInAlone)
{
    show();
    press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(boxOpen());
    EXPECT_EQ(journal, std::vector<std::string>{ "capture 1" });
}

TEST_F(BrowserWindow, TheBrowserClosesWhenItsHeaderGoes)
{
    setAutoApplySelectedPreset(true);
    show();
    clickRow("Kick");
    header.reset();
    EXPECT_FALSE(boxOpen());
    EXPECT_TRUE(pumpUntil([&] { return opened == nullptr; }));
    EXPECT_EQ(journal, (std::vector<std::string>{ "capture 1", "apply 1:0" }));
}

TEST_F(BrowserWindow, ReplacingTheServerAndDismissingCloseTheBrowser)
{
    show();
    dismissPresetSelectors(header.get());
    EXPECT_FALSE(boxOpen());
    EXPECT_TRUE(pumpUntil([&] { return opened == nullptr; }));

    show();
    FakeServer replacement = server;
    // The copy holds the same presets, so it is the change of server object that closes the box,
    // at the next key press.
    header->server = &replacement;
    type("k");
    EXPECT_FALSE(boxOpen());
    EXPECT_EQ(journal, (std::vector<std::string>{ "capture 1", "capture 2" }));
}
} // namespace
