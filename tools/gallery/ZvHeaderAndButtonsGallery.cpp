// The graphic, pill and radio buttons, the multi-frame control and the header-bar and preset widgets in
// their states, into pill_buttons@<scale>x.png and header_bar@<scale>x.png. The header widgets run over a
// throw-away preset tree with a state-capturing controller; their menus open through a presenter that
// records the menu and answers nothing.

#include "tools/gallery/ZvGallerySheet.h"

#include "widgets/base/ZvMenuPresenter.h"
#include "widgets/buttons/ZvGraphicToggleButton.h"
#include "widgets/buttons/ZvPillToggleButton.h"
#include "widgets/buttons/ZvRadioSelector.h"
#include "widgets/controls/ZvMultiFrameControl.h"
#include "widgets/header/ZvHeaderBarButtons.h"
#include "widgets/header/ZvPresetCommandPopupMenuWidget.h"
#include "widgets/header/ZvPresetPopupMenuWidget.h"

#include "core/framework/IZvParameterController.h"
#include "presets/record/ZvGenericPreset.h"

#include <deque>

namespace
{
using zvgallery::Sheet;

// Both radii follow the shorter side, so the star stays round in a wide area: 40 by 28 gives an
// outer radius of 14 and an inner one of 5.6. State 0 draws the outline and any other state fills
// it. The colour is whatever the caller has set on the graphics context.
void drawStar(juce::Graphics& g, juce::Rectangle<int> area, unsigned int state)
{
    juce::Path star;
    const auto r = area.toFloat();
    star.addStar(r.getCentre(), 5, std::min(r.getWidth(), r.getHeight()) * 0.2f,
                 std::min(r.getWidth(), r.getHeight()) * 0.5f);
    if (state != 0)
        g.fillPath(star);
    else
        g.strokePath(star, juce::PathStrokeType(1.5f));
}

// Each block adds widgets and then sets their state through the returned references, as nothing is
// painted until write at the end. Rows are placed by hand and need about 14 units below each
// widget for its caption: the pills end at 118, their captions at 132, and the next row starts at
// 140.
bool buttonsPage(const juce::File& out, float scale)
{
    Sheet sheet(560, 330);
    int x = 20;
    const struct
    {
        const char* caption;
        const char* name;
        int variant, state;
        bool enabled;
    } graphics[] = {{"off", "Mute", 4, 0, true},   {"yellow on", "Mute", 4, 1, true}, {"red on", "S", 1, 1, true},
                    {"blue on", "AB", 2, 1, true}, {"green on", "Go", 3, 1, true},    {"disabled", "Mute", 4, 1, false}};
    for (const auto& b : graphics)
    {
        auto& button = sheet.add(std::make_unique<ZvGraphicToggleButton>(), {x, 20, 40, 40}, b.caption);
        button.setName(b.name);
        button.SetColorVariant(b.variant);
        button.SetValue(b.state, 0, false);
        button.SetWidgetEnabled(b.enabled);
        x += 62;
    }
    // The loop leaves x at 20 + 6 * 62 = 392, so adding an entry to the table pushes these two to
    // the right as well. The 30-unit button sits at y 25 to share its centre line, 40, with the
    // 40-unit buttons at y 20.
    auto& small = sheet.add(std::make_unique<ZvGraphicToggleButton>(), {x, 25, 30, 30}, "small");
    small.setName("Listen");
    auto& glyph = sheet.add(std::make_unique<ZvGraphicToggleButton>(), {x + 55, 20, 40, 40}, "glyph");
    glyph.SetGlyphPainter(drawStar);
    glyph.SetValue(1, 0, false);

    const struct
    {
        const char* caption;
        int colour, state, flags;
        bool flat, enabled;
    } pills[] = {{"off", 4, 0, 0, false, true},     {"amber on", 4, 1, 0, false, true}, {"flat blue", 2, 1, 0, true, true},
                 {"flat off", 0, 0, 0, true, true}, {"square left", 5, 1, 5, false, true}, {"disabled", 1, 1, 0, false, false}};
    // Six pills at a step of 88 start at 20 to 460 and the last ends at 540, which leaves the same
    // margin of 20 on both sides of the 560-wide sheet. A seventh would not fit in this row.
    x = 20;
    for (const auto& p : pills)
    {
        auto& pill = sheet.add(std::make_unique<ZvPillToggleButton>(), {x, 90, 80, 28}, p.caption);
        pill.setName("Compare");
        pill.SetColorIndex(p.colour);
        pill.SetFlatStyle(p.flat);
        pill.SetShapeFlags(p.flags);
        pill.SetValue(p.state, 0, false);
        pill.SetWidgetEnabled(p.enabled);
        x += 88;
    }
    auto& glyphPill = sheet.add(std::make_unique<ZvPillToggleButton>(), {20, 140, 40, 28}, "glyph");
    glyphPill.SetGlyphPainter(drawStar);
    glyphPill.SetValue(1, 0, false);
    auto& bare = sheet.add(std::make_unique<ZvPillToggleButton>(), {80, 140, 40, 28}, "bare glyph");
    bare.SetGlyphPainter(drawStar);
    bare.SetGlyphBackground(false);

    auto& radio = sheet.add(std::make_unique<ZvRadioSelector>(), {150, 140, 220, 30}, "radio selector");
    radio.SetMenuItems(juce::StringArray{"Low", "Mid", "High", "Air"});
    // Values count from 0, so four labels go with a maximum of 3. The next selector uses -1 to
    // show no choice at all.
    radio.SetMaxValue(3);
    radio.SetValue(1, 0, false);
    auto& flat = sheet.add(std::make_unique<ZvRadioSelector>(), {390, 140, 150, 30}, "flat, amber, none");
    flat.SetFlatStyle(true);
    flat.SetOnColor(ZvPillToggleButton::TableColour(4));
    flat.SetMaxValue(2);
    flat.SetValue(-1, 0, false);
    auto& flagged = sheet.add(std::make_unique<ZvRadioSelector>(), {390, 195, 150, 30}, "flagged");
    flagged.SetMaxValue(2);
    flagged.SetValue(2, 0, false);
    flagged.SetParameterID(0, 1);
    flagged.SetParameterState(0, true, 3);

    // The controls receive the addresses of these sets, and static storage keeps the addresses
    // valid beyond this call. The fields are assigned again on each call, so a second scale starts
    // from the same values.
    static ZvMultiFrameSet toggle, rotary;
    toggle.designWidth = 60;
    toggle.designHeight = 100;
    toggle.anchorX = 30;
    toggle.anchorY = 50;
    toggle.hitWidth = 40;
    toggle.hitHeight = 80;
    toggle.frameCount = 2;
    toggle.imageNames = {"ZvToggleSwitch_0.png", "ZvToggleSwitch_1.png"};
    rotary = toggle;
    rotary.designWidth = rotary.designHeight = 100;
    rotary.anchorX = rotary.anchorY = 50;
    rotary.hitWidth = rotary.hitHeight = 80;
    rotary.frameCount = 4;
    rotary.imageNames = {"ZvRotarySwitch_0.png", "ZvRotarySwitch_1.png", "ZvRotarySwitch_2.png",
                         "ZvRotarySwitch_3.png"};
    x = 20;
    const struct
    {
        const ZvMultiFrameSet* set;
        const char* caption;
        double position;
        bool dimmed;
    } frames[] = {{&toggle, "switch off", 0.0, false}, {&toggle, "switch on", 1.0, false},
                  {&toggle, "slot 1 on", 1.0, true},   {&rotary, "position 1", 1.0 / 3.0, false},
                  {&rotary, "position 3", 1.0, false}};
    for (const auto& f : frames)
    {
        auto control = std::make_unique<ZvMultiFrameControl>(f.set);
        // The widths keep the proportions of the design size at a height of 60: 60 by 100 becomes
        // 36 by 60, and 100 by 100 becomes 60 by 60. Since add sets the bounds itself, the
        // control's resulting bounds are read back and passed on unchanged.
        control->SetWidgetBounds(x, 195, f.set == &toggle ? 36 : 60, 60);
        const auto bounds = control->getBounds();
        auto& c = sheet.add(std::move(control), bounds, f.caption);
        // The position is a fraction of the whole travel, not a frame number. With four frames
        // numbered 0 to 3, 1/3 stands for position 1 and 1.0 for position 3.
        c.SetPosition(f.position, false);
        if (f.dimmed)
            c.SetParameterID(1, 1);
        x += 72;
    }
    return sheet.write(zvgallery::pageFile(out, "pill_buttons", scale), scale);
}

// A plug-in state of two values: captures copy it, restores and applying loads replace it.
class GalleryController : public IZvParameterController
{
public:
    // Public so a row can edit the state directly, as a user's change would. The parameter setters
    // below are empty and do not reach it.
    ZvGenericPreset state;
    void updateCoefficients() override {}
    void addWidget(ZvWidget*) override {}
    void removeWidget(ZvWidget*) override {}
    void setMode(int) override {}
    int getMode() const override { return 0; }
    bool handleParameterMouseDown(std::uint32_t, const juce::MouseEvent&) override { return false; }
    void setParameterValue(std::uint32_t, double) override {}
    double getParameterValue(std::uint32_t) override { return 0.0; }
    void beginParameterGesture(std::uint32_t) override {}
    void endParameterGesture(std::uint32_t) override {}
    void restorePreset(const ZvGenericPreset& p) override { state = p; }
    // A load without apply leaves the state as it was.
    void loadPreset(const ZvGenericPreset& p, bool apply) override
    {
        if (apply)
            state = p;
    }
    // Each call allocates a fresh copy, so later edits to state do not alter a capture already
    // taken. The factory default below is likewise a copy of the current state, not a fixed
    // preset.
    ZvGenericPreset* capturePreset() override { return new ZvGenericPreset(state); }
    ZvGenericPreset* getFactoryDefaultPreset() override { return new ZvGenericPreset(state); }
    ZvGenericPreset* adaptPreset(const ZvGenericPreset&) override { return nullptr; }
    void setFactoryDefault() override {}
    const std::set<std::uint32_t>* getCompareExcludedIds() const override { return nullptr; }
    void reservedPresetOperation() override {}
};

// Keeps menus open: records nothing and never answers.
class OpenMenuPresenter : public ZvMenuPresenter
{
public:
    // The presenter is a single global slot. The destructor clears it instead of putting back an
    // earlier presenter, so two of these must not overlap in lifetime.
    OpenMenuPresenter() { ZvMenuPresenter::set(this); }
    ~OpenMenuPresenter() override { ZvMenuPresenter::set(nullptr); }
    void show(const juce::PopupMenu&, juce::Component*, int, std::function<void(int)>) override {}
};

// A plain press near the top left corner, with no modifier keys or button flags. The component is
// both the event's target and its originator, so the position is already in its own coordinates.
juce::MouseEvent pressOn(juce::Component& c)
{
    const juce::Point<float> p(2.0f, 2.0f);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                            &c, juce::Time(), p, juce::Time(), 1, false);
}

// Writes two presets into a temporary tree, builds four rows of linked header widgets on it, and
// brings each row into its state with the calls and presses a user would cause. Declaration order
// matters: the controllers come before the sheet, so they outlive the widgets that hold their
// addresses.
bool headerPage(const juce::File& out, float scale)
{
    const juce::TemporaryFile tree;
    const auto root = tree.getFile();
    const auto factory = root.getChildFile("Factory"), user = root.getChildFile("User");
    // A deque keeps references to its elements valid when emplace_back adds another. A vector
    // could move the earlier controllers while their menus still point at them.
    std::deque<GalleryController> controllers; // one plug-in state per row
    auto preset = [](const char* name, double gain) {
        ZvGenericPreset p;
        p.setName(name);
        p.setValue(1, gain);
        return p;
    };
    // Creates the missing parents too, so the root and the factory folder come into being here.
    // The temporary file object has only chosen a name so far.
    factory.getChildFile("Bass").createDirectory();
    user.createDirectory();
    preset("Deep Sub", 0.2).writeToFile(factory.getChildFile("Bass/Deep Sub.zvpreset").getFullPathName().toStdString());
    preset("Kick Boom", 0.6).writeToFile(user.getChildFile("Kick Boom.zvpreset").getFullPathName().toStdString());

    Sheet sheet(640, 200);
    // Has to be in place before a row presses its menus, and stays so until after the sheet is
    // written.
    OpenMenuPresenter presenter;
    auto row = [&](int y, const char* state, bool modified, bool comparing, bool menuOpen) {
        auto& controller = controllers.emplace_back();
        controller.state = preset("edited", 0.4);
        auto& menu = sheet.add(std::make_unique<ZvPresetPopupMenuWidget>(), {20, y, 200, 22}, state);
        menu.GetPresetManager().setRootPaths(factory.getFullPathName().toStdString(), user.getFullPathName().toStdString());
        menu.SetParameterController(&controller);
        auto& compare = sheet.add(std::make_unique<ZvHeaderBarCompareButton>(), {236, y, 70, 22}, "compare");
        compare.setName("Compare");
        // Menu and compare button are linked in both directions, so each can reach the other.
        menu.SetCompareButton(&compare);
        compare.SetPresetMenu(&menu);
        auto& previous = sheet.add(std::make_unique<ZvPresetCycleButtonWidget>(), {330, y, 22, 22}, "cycle");
        previous.SetDirection(0);
        previous.SetPresetMenu(&menu);
        // The caption is empty because the boxes of the two cycle buttons overlap. Both get the
        // minimum width of 60: the first runs from 311 to 371 and this one from 337 to 397, so a
        // second text could run into "cycle".
        auto& next = sheet.add(std::make_unique<ZvPresetCycleButtonWidget>(), {356, y, 22, 22}, "");
        next.SetPresetMenu(&menu);
        auto& commands = sheet.add(std::make_unique<ZvPresetCommandPopupMenuWidget>(), {410, y, 22, 22}, "commands");
        commands.SetPresetMenu(&menu);
        auto& field = sheet.add(std::make_unique<ZvHeaderBarWidget>(), {470, y, 70, 22}, "field");
        field.setName("Zv Grolt");
        auto& lit = sheet.add(std::make_unique<ZvHeaderBarButtonWidget>(), {556, y, 70, 22}, "lit button");
        lit.setName("Bypass");
        lit.SetLit(true);
        lit.SetValue(comparing ? 1 : 0, 0, false);
        // Here state is a plain character pointer; wrapping one side in a String compares the
        // text, not the addresses. The caption thus doubles as the switch that leaves the first
        // row without a selection.
        if (state != juce::String("no preset"))
        {
            menu.GetPresetManager().rescan();
            menu.selectPreset(1, true);
        }
        // Comes after the selection, because an applying load replaces the whole state and would
        // wipe out an earlier edit. The value 0.9 differs from the 0.2 and 0.6 stored in the two
        // presets, so the row counts as modified whichever one is loaded.
        if (modified)
            controller.state.setValue(1, 0.9);
        if (comparing)
        {
            // Down and up together make one complete click, and the edit above must already be in
            // the state when it happens.
            compare.mouseDown(pressOn(compare));
            compare.mouseUp(pressOn(compare));
        }
        if (menuOpen)
        {
            // Only presses are sent. The presenter drops the callbacks, so neither menu gets an
            // answer and both widgets are still in their open state when the sheet is painted.
            menu.mouseDown(pressOn(menu));
            commands.mouseDown(pressOn(commands));
        }
    };
    row(20, "no preset", false, false, false);
    row(65, "preset, modified", true, false, false);
    row(110, "comparing", true, true, false);
    row(155, "menus open", false, false, true);
    const bool ok = sheet.write(zvgallery::pageFile(out, "header_bar", scale), scale);
    // The tree has to be removed explicitly, since the temporary file object deletes only a single
    // file or an empty folder.
    root.deleteRecursively();
    return ok;
}
} // namespace

bool headerAndButtonsGallery(const juce::File& out, float scale)
{
    // The second page is attempted only when the first was written.
    return buttonsPage(out, scale) && headerPage(out, scale);
}
