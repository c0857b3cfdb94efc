// Keys typed into the product editor's readouts through a real X server (XTest), after each of the header's
// pop-ups: every one takes the X focus into a window of its own, and the readouts take keys again once it
// closed. With ZV_TEST_WINDOW_MANAGER set, that window manager runs on the server for the whole binary.
#include "tests/shells/vst3/Vst3EditorHost.h"
#include "tests/shells/vst3/WindowManagerEnvironment.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using shellgui::pumpUntil;

namespace
{
constexpr int kWetDry = 13;
constexpr int kHeader = 80;

vst3host::WindowManager* const windowManager = new vst3host::WindowManager;
const auto* const windowManagerEnvironment = testing::AddGlobalTestEnvironment(windowManager);

// Calls across the module border: the sanitizer's dynamic-type check cannot follow the plug-in's types.
__attribute__((no_sanitize("vptr"))) double plugInValue(juce::AudioPluginInstance& instance, int index)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { found = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* found = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    Steinberg::Vst::IEditController* controller = nullptr;
    if (visitor.found == nullptr
        || visitor.found->queryInterface(Steinberg::Vst::IEditController::iid, reinterpret_cast<void**>(&controller))
               != Steinberg::kResultOk
        || controller == nullptr)
        return -1.0;
    const double value = controller->getParamNormalized(Steinberg::Vst::ParamID(index));
    controller->release();
    return value;
}

class Vst3EditorKeys : public testing::Test
{
protected:
    void SetUp() override
    {
        plugIn = vst3host::load(ZV_GROLT_VST3_BUNDLE);
        ASSERT_NE(plugIn, nullptr);
        audio = std::make_unique<vst3host::AudioThread>(*plugIn);
        open = std::make_unique<vst3host::OpenEditor>(*plugIn);
        ASSERT_NE(open->editor, nullptr);
        ASSERT_TRUE(pumpUntil([&] {
            return open->window() != 0 && open->editor->getHeight() > kHeader + 200
                   && x.differentColours(open->window(), {0, kHeader, 300, 200}) > 16;
        })) << "the editor never showed";
        // A window manager frames a new window when it gets to it (and places it then): clicks go once it has.
        if (windowManager->running())
        {
            ASSERT_TRUE(pumpUntil([&] {
                const auto frame = x.parentOf(open->window());
                return frame != 0 && frame != DefaultRootWindow(display.get()) && isShown(frame);
            })) << "the window manager never framed the editor's window";
        }
        // The magnification the last test left (the product keeps it in its settings).
        scale = std::round((open->editor->getHeight() - kHeader) / 67.9) / 10.0;
    }
    void TearDown() override
    {
        open.reset();
        audio.reset();
    }

    void clickAt(juce::Point<int> at)
    {
        const auto origin = x.screenOrigin(open->window());
        x.click(origin.x + at.x, origin.y + at.y);
        shellgui::pumpPending();
    }
    // A readout at the editor's magnification, from its centre in the unscaled editor.
    juce::Point<int> readoutAt(juce::Point<float> design) const
    {
        return {juce::roundToInt(design.x * scale), kHeader + juce::roundToInt(design.y * scale)};
    }
    juce::Point<int> wetDryReadout() const { return readoutAt({585.0f, 47.5f}); }
    std::vector<unsigned long> shown() { return x.viewableTopLevels(); }
    // The top-level window that shows now and did not in `before`, once there is one; tooltips (one or two
    // lines high) do not count.
    unsigned long popUpAfter(const std::vector<unsigned long>& before, const char* what)
    {
        unsigned long found = 0;
        pumpUntil([&] {
            for (const unsigned long w : shown())
                if (std::find(before.begin(), before.end(), w) == before.end()
                    && windowHeight(w) >= 60)
                    found = w;
            return found != 0;
        });
        EXPECT_NE(found, 0ul) << what << " never showed";
        shownAtMs = juce::Time::getMillisecondCounterHiRes();
        return found;
    }
    int windowHeight(unsigned long window)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display.get(), window, &attributes) != 0 ? attributes.height : 0;
    }
    bool isShown(unsigned long window)
    {
        const auto now = shown();
        return std::find(now.begin(), now.end(), window) != now.end();
    }
    void waitGone(unsigned long window, const char* what)
    {
        EXPECT_TRUE(pumpUntil([&] { return !isShown(window); })) << what << " never closed";
    }
    // The toolkit's menu takes no release in the first quarter second after it was made (it would be the
    // release of the click that opened it), and it was made before it showed: one click, once the menu has
    // shown that long, chooses the item. A click more could land on the editor beneath.
    void chooseItem(unsigned long menu, juce::Point<int> at, const char* what)
    {
        pumpUntil([&] { return juce::Time::getMillisecondCounterHiRes() > shownAtMs + 260.0; });
        clickAt(at);
        EXPECT_TRUE(pumpUntil([&] { return !isShown(menu); })) << what << ": the menu never took the click";
    }
    // The editor at its new size (at least `width`: the header has a width of its own), in the host and on the
    // screen: a window manager applies a size (and may move the window to keep it on the screen) after the
    // host asked for it; clicks go only once it has.
    void waitForSize(int width, int height, const std::string& what)
    {
        const auto atSize = [&] {
            XWindowAttributes attributes{};
            return open->editor->getWidth() >= width - 1 && std::abs(open->editor->getHeight() - height) <= 1
                   && XGetWindowAttributes(display.get(), open->window(), &attributes) != 0
                   && attributes.width == open->editor->getWidth() && attributes.height == open->editor->getHeight();
        };
        ASSERT_TRUE(pumpUntil(atSize)) << what << ": the editor never showed at " << width << " x " << height
                                        << ", it is " << open->editor->getWidth() << " x "
                                        << open->editor->getHeight();
        // What the host heard of the window by then runs before the next click.
        shellgui::pumpPending();
        EXPECT_TRUE(pumpUntil(atSize)) << what << ": the editor left " << width << " x " << height;
    }
    int heightAt(double magnification) const { return juce::roundToInt(kHeader + 679 * magnification); }
    // The pop-up a click at `at` opens.
    unsigned long openPopUp(juce::Point<int> at, const char* what)
    {
        const auto before = shown();
        clickAt(at);
        return popUpAfter(before, what);
    }
    // A command of the header's ☰ menu; rows counted from the top, separators as rows.
    unsigned long chooseCommand(int row, const char* what)
    {
        const unsigned long menu = openPopUp({28, 58}, "the command menu");
        static constexpr int kRowY[] = {79, 101, 133, 155, 187, 209, 241, 263, 295, 327};
        chooseItem(menu, {110, kRowY[row]}, what);
        return menu;
    }
    // Types `text` and Return into the readout at `at`, once its text field shows (white right of its text:
    // a window manager may hold the click back for a moment).
    void typeAt(juce::Point<int> at, const std::string& text)
    {
        const juce::Point<int> blank(at.x + juce::roundToInt(30 * scale), at.y);
        // A field that just closed there may still show.
        ASSERT_TRUE(pumpUntil([&] { return x.pixelAt(open->window(), blank.x, blank.y) != juce::Colours::white; }))
            << "a text field stays open";
        clickAt(at);
        ASSERT_TRUE(pumpUntil([&] { return x.pixelAt(open->window(), blank.x, blank.y) == juce::Colours::white; }))
            << "no text field opened; editor window 0x" << std::hex << open->window() << std::dec << ", "
            << x.describeFocus();
        x.typeText(text);
        x.pressKey("Return");
    }
    // Types `text` into the Wet/Dry readout; the value reaches the host and the plug-in.
    void typeIntoReadout(const std::string& text, float expected, const std::string& after)
    {
        SCOPED_TRACE("typed after " + after);
        juce::AudioProcessorParameter* wet = plugIn->getParameters()[kWetDry];
        typeAt(wetDryReadout(), text);
        EXPECT_TRUE(pumpUntil([&] { return std::abs(wet->getValue() - expected) < 1e-4f; }))
            << "the host holds " << wet->getValue() << " for " << text;
        EXPECT_TRUE(pumpUntil([&] { return std::abs(plugInValue(*plugIn, kWetDry) - expected) < 1e-4; }))
            << "the plug-in holds " << plugInValue(*plugIn, kWetDry) << " for " << text;
    }

    shellgui::XServerProbe x;
    std::unique_ptr<Display, int (*)(Display*)> display{XOpenDisplay(nullptr), XCloseDisplay};
    std::unique_ptr<juce::AudioPluginInstance> plugIn;
    std::unique_ptr<vst3host::AudioThread> audio;
    std::unique_ptr<vst3host::OpenEditor> open;
    double scale = 1.0;
    double shownAtMs = 0.0;
};

TEST_F(Vst3EditorKeys, ReadoutsTakeKeysAfterEveryMenuCommandAndDialog)
{
    typeIntoReadout("33", 0.33f, "nothing");
    const std::vector<std::pair<int, const char*>> commands = {
        {6, "Copy Parameters"}, {7, "Paste Parameters"}, {8, "Factory Default"}};
    float value = 0.40f;
    for (const auto& [row, name] : commands)
    {
        chooseCommand(row, name);
        value += 0.01f;
        typeIntoReadout(std::to_string(juce::roundToInt(value * 100)), value, name);
    }

    // Save Parameters As…: the dialog (a window of its own) ends with Cancel, then with Save.
    for (const char* ending : {"Escape", "Return"})
    {
        const auto before = shown();
        chooseCommand(1, "Save Parameters As");
        const unsigned long dialog = popUpAfter(before, "the save dialog");
        x.typeText("Keys");
        x.pressKey(ending);
        waitGone(dialog, "the save dialog");
        value += 0.01f;
        typeIntoReadout(std::to_string(juce::roundToInt(value * 100)), value,
                        std::string("Save Parameters As with ") + ending);
    }

    // The saved preset is the current one: Rename Current Preset… opens its dialog.
    const auto before = shown();
    chooseCommand(2, "Rename Current Preset");
    const unsigned long dialog = popUpAfter(before, "the rename dialog");
    x.typeText("Renamed");
    x.pressKey("Return");
    waitGone(dialog, "the rename dialog");
    typeIntoReadout("55", 0.55f, "Rename Current Preset");
}

// Typed texts per kind of parameter: numbers with units, signs, suffixes and "-inf" are applied (clamped to the
// range), texts without a number are refused and the value stays.
TEST_F(Vst3EditorKeys, TypedTextsAreAppliedOrRefusedPerParameterKind)
{
    struct Readout
    {
        const char* name;
        int index;
        juce::Point<float> centre;
    };
    const Readout frequency{"Sust. Freq", 2, {60.0f, 167.5f}}, decibels{"Mix", 4, {60.0f, 363.0f}},
        time{"Env Atk.", 9, {305.0f, 47.5f}}, percent{"Wet/Dry", 13, {585.0f, 47.5f}};
    const struct
    {
        const Readout& readout;
        const char* typed;
        const char* applied; // the plain value the plug-in reads for it; null: refused
    } cases[] = {
        {frequency, "200", "200"}, {frequency, "abc", nullptr}, {frequency, "1,5k", "440"}, {frequency, "Hz", nullptr},
        {decibels, "-6", "-6"},    {decibels, "x", nullptr},    {decibels, "3 dB", "3"},    {decibels, "-inf", "-60"},
        {decibels, "dB", nullptr}, {time, "50", "50"},          {time, "k", nullptr},       {time, "500", "100"},
        {percent, "25%", "25"},    {percent, "%", nullptr},     {percent, "150", "100"},    {percent, "-5", "0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.readout.name) + " <- \"" + c.typed + "\"");
        juce::AudioProcessorParameter* parameter = plugIn->getParameters()[c.readout.index];
        const float before = parameter->getValue();
        const float expected = c.applied != nullptr ? parameter->getValueForText(c.applied) : before;
        typeAt(readoutAt(c.readout.centre), c.typed);
        EXPECT_TRUE(pumpUntil([&] { return std::abs(plugInValue(*plugIn, c.readout.index) - expected) < 1e-3; }))
            << "the plug-in holds " << plugInValue(*plugIn, c.readout.index) << ", not " << expected;
        EXPECT_NEAR(parameter->getValue(), expected, 1e-3);
        if (c.applied == nullptr)
        {
            // Refused: the field is closed and nothing moved, also after the host had time to hear of it.
            shellgui::pumpPending();
            EXPECT_EQ(parameter->getValue(), before);
        }
    }
}

TEST_F(Vst3EditorKeys, ReadoutsTakeKeysAfterTheBrowserTheCallOutAndTheMagnificationMenu)
{
    // The preset browser, closed with its Cancel button.
    const unsigned long browser = openPopUp({185, 58}, "the preset browser");
    clickAt({505, 455});
    waitGone(browser, "the preset browser");
    typeIntoReadout("21", 0.21f, "the preset browser");

    // The logo's call-out, opened and closed by the logo.
    const int width = open->editor->getWidth();
    const int height = open->editor->getHeight();
    clickAt({28, 20});
    ASSERT_TRUE(pumpUntil([&] { return open->editor->getWidth() > width; })) << "the call-out never opened";
    waitForSize(open->editor->getWidth(), height, "the logo call-out");
    clickAt({28, 20});
    EXPECT_TRUE(pumpUntil([&] { return open->editor->getWidth() == width; })) << "the call-out never closed";
    waitForSize(width, height, "the closed call-out");
    typeIntoReadout("22", 0.22f, "the logo call-out");

    // The magnification menu: the size in use, then 100 %.
    const std::vector<std::pair<int, double>> sizes = {{218, 1.2}, {174, 1.0}};
    for (const auto& [rowY, newScale] : sizes)
    {
        const unsigned long menu = openPopUp({288, 20}, "the magnification menu");
        chooseItem(menu, {313, rowY}, "the magnification menu");
        scale = newScale;
        waitForSize(juce::roundToInt(775 * scale), heightAt(scale), "the magnification menu");
        typeIntoReadout(std::to_string(juce::roundToInt(newScale * 20)), float(newScale * 0.2),
                        "the magnification menu at " + std::to_string(newScale));
    }
}
}
namespace
{
// Ctrl+Shift-click stores the settings into a snapshot (under a window manager that takes Alt-clicks too).
// The Blend pane opens in the window's whole area, so its fader shows whole and takes the mouse at every
// magnification: a click at 80 % of the fader moves the blend there; the host holds the blend the pane shows.
TEST_F(Vst3EditorKeys, SnapshotsStoreAndTheBlendPaneTakesTheMouseAtEveryMagnification)
{
    ASSERT_EQ(plugIn->getParameters()[15]->getName(64), "AB Blend");
    const juce::Point<int> a{65, 20}, b{89, 20};
    const auto store = [&](juce::Point<int> at) {
        x.holdKey("Control_L", true);
        x.holdKey("Shift_L", true);
        clickAt(at);
        x.holdKey("Shift_L", false);
        x.holdKey("Control_L", false);
        shellgui::pumpPending();
    };
    juce::AudioProcessorParameter* wet = plugIn->getParameters()[kWetDry];
    typeIntoReadout("33", 0.33f, "nothing");
    clickAt(a); // A, and the empty B, take 33 %
    typeIntoReadout("80", 0.80f, "selecting A"); // into A
    store(b); // B takes 80 % and nothing loads
    // Once a value typed after the click arrived, the click has been handled.
    juce::AudioProcessorParameter* attack = plugIn->getParameters()[9];
    const float attackValue = attack->getValueForText("50");
    typeAt(readoutAt({305.0f, 47.5f}), "50");
    ASSERT_TRUE(pumpUntil([&] { return std::abs(plugInValue(*plugIn, 9) - attackValue) < 1e-3; }));
    EXPECT_NEAR(wet->getValue(), 0.80f, 1e-4) << "the Ctrl+Shift-click on B loaded B";
    typeIntoReadout("20", 0.20f, "storing B"); // into B
    clickAt(a);
    ASSERT_TRUE(pumpUntil([&] { return std::abs(wet->getValue() - 0.80f) < 1e-4f; }))
        << "B never took the settings of the Ctrl+Shift-click: Wet/Dry is " << wet->getValue();

    double position = 0.5; // where Blend enters the blend first
    const std::vector<std::pair<int, int>> percents = {{40, 42}, {100, 174}, {120, 218}, {250, 504}};
    for (const auto& [percent, rowY] : percents)
    {
        SCOPED_TRACE(std::to_string(percent) + " %");
        const unsigned long menu = openPopUp({288, 20}, "the magnification menu");
        chooseItem(menu, {313, rowY}, "the magnification menu");
        waitForSize(juce::roundToInt(775 * percent / 100.0), heightAt(percent / 100.0),
                    std::to_string(percent) + " %");
        if (HasFatalFailure())
            return;
        const juce::Colour underPane = x.pixelAt(open->window(), 200, 45);

        clickAt({145, 20});
        // The pane's box: its fader runs from x 65 to 225 at y 109 of the window.
        ASSERT_TRUE(pumpUntil([&] { return x.pixelAt(open->window(), 200, 45) != underPane; }))
            << "the Blend pane never showed";
        // The sound is the blend of A (80 %) and B (20 %) at the position the host holds.
        EXPECT_TRUE(pumpUntil([&] { return std::abs(plugIn->getParameters()[15]->getValue() - position) < 1e-4; }))
            << "the host holds " << plugIn->getParameters()[15]->getValue() << " for the blend, not " << position;
        // The blend may stand where the host holds it already: wait for the blended Wet/Dry.
        EXPECT_TRUE(pumpUntil([&] { return std::abs(wet->getValue() - (0.80 - 0.60 * position)) < 1e-4; }))
            << "the host holds " << wet->getValue() << " for Wet/Dry, not the blend's " << 0.80 - 0.60 * position;
        shellgui::pumpPending();
        EXPECT_TRUE(x.saveScreenshot(open->window(), "blend_pane_" + std::to_string(percent) + ".png", {0, 0, 457, 300}));
        EXPECT_GT(x.differentColours(open->window(), {60, 100, 170, 18}), 3) << "the fader does not show";
        clickAt({65 + juce::roundToInt(0.8 * 160), 109});
        if (!pumpUntil([&] { return std::abs(plugInValue(*plugIn, 15) - 0.8) < 0.05; }))
        {
            x.saveScreenshot(open->window(), "blend_pane_" + std::to_string(percent) + "_missed.png");
            ADD_FAILURE() << "the fader never took the click: the blend is " << plugInValue(*plugIn, 15) << "; "
                          << x.describeFocus() << "; see blend_pane_" << percent << "_missed.png";
        }
        EXPECT_TRUE(pumpUntil([&] { return std::abs(plugIn->getParameters()[15]->getValue() - 0.8f) < 0.05f; }))
            << "the host holds " << plugIn->getParameters()[15]->getValue() << " for the blend";
        position = plugIn->getParameters()[15]->getValue();
        x.pressKey("Escape");
        EXPECT_TRUE(pumpUntil([&] { return x.pixelAt(open->window(), 200, 45) == underPane; }))
            << "the Blend pane never closed";
    }
    // Back to the size the other tests start from.
    chooseItem(openPopUp({288, 20}, "the magnification menu"), {313, 218}, "the magnification menu");
    waitForSize(930, heightAt(1.2), "back at 120 %");
}
}
